#include "platform/audio/vorbis_setup_check.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace plat {

namespace {

constexpr std::string_view kSetupPrefix("\x05vorbis", 7);
constexpr std::string_view kIdentPrefix("\x01vorbis", 7);

// Reads a Vorbis packet's bits, least significant first, as the format packs them.
class SetupBits {
public:
    explicit SetupBits(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint64_t BitsLeft() const { return uint64_t(bytes_.size()) * 8 - pos_; }

    // `count` (0..32) bits; false at the packet's end.
    bool Read(int count, uint32_t* value) {
        if (BitsLeft() < static_cast<uint64_t>(count)) return false;
        uint32_t v = 0;
        for (int i = 0; i < count; ++i, ++pos_)
            v |= uint32_t((bytes_[static_cast<size_t>(pos_ >> 3)] >> (pos_ & 7)) & 1u) << i;
        *value = v;
        return true;
    }

    bool Skip(uint64_t count) {
        if (BitsLeft() < count) return false;
        pos_ += count;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    uint64_t pos_ = 0;
};

// Bits needed to write `v` (Vorbis's ilog).
int VorbisIlog(uint32_t v) {
    int bits = 0;
    for (; v != 0; v >>= 1) ++bits;
    return bits;
}

// The values a lookup of type 1 stores: the largest r with r^dimensions <= entries.
uint64_t LookupOneValues(uint32_t entries, uint32_t dimensions) {
    if (dimensions == 1) return entries;
    uint64_t r = 1;
    for (;;) {
        uint64_t power = 1;
        for (uint32_t d = 0; d < dimensions && power <= entries; ++d) power *= r + 1;
        if (power > entries) return r;
        ++r;
    }
}

enum class BookRead { Ok, Malformed, Refused };

struct SetupTotals {
    uint64_t entries = 0;
    uint64_t values = 0;
};

// Reads one codebook, checking what it declares before anything of it would be built.
BookRead ReadCodebook(SetupBits& bits, int index, SetupTotals& totals, std::string* why) {
    uint32_t sync = 0, dimensions = 0, entries = 0, ordered = 0;
    if (!bits.Read(24, &sync) || sync != 0x564342 || !bits.Read(16, &dimensions) ||
        !bits.Read(24, &entries) || !bits.Read(1, &ordered))
        return BookRead::Malformed;
    const std::string book = "codebook " + std::to_string(index);
    if (entries > kMaxVorbisBookEntries) {
        *why = book + " declares " + std::to_string(entries) + " entries (at most " +
               std::to_string(kMaxVorbisBookEntries) + " are played)";
        return BookRead::Refused;
    }
    if (dimensions == 0) {
        *why = book + " has no dimensions";
        return BookRead::Refused;
    }
    totals.entries += entries;
    if (totals.entries > kMaxVorbisSetupEntries) {
        *why = "the codebooks declare more than " + std::to_string(kMaxVorbisSetupEntries) + " entries";
        return BookRead::Refused;
    }
    if (ordered == 0) {
        uint32_t sparse = 0;
        if (!bits.Read(1, &sparse)) return BookRead::Malformed;
        for (uint32_t e = 0; e < entries; ++e) {
            uint32_t used = 1, length = 0;
            if (sparse != 0 && !bits.Read(1, &used)) return BookRead::Malformed;
            if (used != 0 && !bits.Read(5, &length)) return BookRead::Malformed;
        }
    } else {
        uint32_t length = 0;
        if (!bits.Read(5, &length)) return BookRead::Malformed;
        ++length;
        // Each run takes the next length; lengths past 32 are malformed, so at most 32 runs.
        for (uint32_t entry = 0; entry < entries; ++length) {
            uint32_t run = 0;
            if (length > 32 || !bits.Read(VorbisIlog(entries - entry), &run) || run > entries - entry)
                return BookRead::Malformed;
            entry += run;
        }
    }
    uint32_t lookup = 0;
    if (!bits.Read(4, &lookup)) return BookRead::Malformed;
    if (lookup == 0) return BookRead::Ok;
    if (lookup > 2) return BookRead::Malformed;
    uint32_t minimum = 0, delta = 0, valueBits = 0, sequence = 0;
    if (!bits.Read(32, &minimum) || !bits.Read(32, &delta) || !bits.Read(4, &valueBits) ||
        !bits.Read(1, &sequence))
        return BookRead::Malformed;
    // libvorbis unpacks every entry's vector: entries times dimensions floats.
    totals.values += uint64_t(entries) * dimensions;
    if (totals.values > kMaxVorbisSetupValues) {
        *why = "the codebooks' lookups unpack more than " + std::to_string(kMaxVorbisSetupValues) + " values";
        return BookRead::Refused;
    }
    const uint64_t stored =
        lookup == 1 ? LookupOneValues(entries, dimensions) : uint64_t(entries) * dimensions;
    return bits.Skip(stored * (valueBits + 1)) ? BookRead::Ok : BookRead::Malformed;
}

bool PacketStartsWith(const ogg_packet& packet, std::string_view prefix) {
    return packet.bytes >= static_cast<long>(prefix.size()) &&
           std::memcmp(packet.packet, prefix.data(), prefix.size()) == 0;
}

}  // namespace

std::string CheckVorbisSetupHeader(std::span<const uint8_t> packet) {
    if (packet.size() < kSetupPrefix.size() ||
        std::memcmp(packet.data(), kSetupPrefix.data(), kSetupPrefix.size()) != 0)
        return {};
    SetupBits bits(packet.subspan(kSetupPrefix.size()));
    uint32_t count = 0;
    if (!bits.Read(8, &count)) return {};
    SetupTotals totals;
    std::string why;
    for (uint32_t book = 0; book <= count; ++book) {
        switch (ReadCodebook(bits, static_cast<int>(book), totals, &why)) {
            case BookRead::Ok:
                break;
            case BookRead::Malformed:
                return {};
            case BookRead::Refused:
                return "Vorbis setup header refused: " + why;
        }
    }
    // Nothing after the codebooks sizes what libvorbis puts on the stack by more than the 8,192-sample block
    // or the 255 channels their own fields allow.
    return {};
}

// libogg's state for the streams whose headers are still to come. libvorbisfile reads a stream's three
// headers from its first page on (a page marked as the beginning of a stream) and ignores the stream after
// them, so a stream is followed from such a page to its third packet.
struct VorbisSetupGate::Ogg {
    struct Stream {
        ogg_stream_state state;
        int packets = 0;
    };

    // A multiplexed link opens all its streams before any of their headers ends: far fewer than this.
    static constexpr size_t kMaxOpenStreams = 64;

    ogg_sync_state sync;
    std::vector<std::unique_ptr<Stream>> streams;

    Ogg() { ogg_sync_init(&sync); }
    ~Ogg() {
        ForgetStreams();
        ogg_sync_clear(&sync);
    }
    Ogg(const Ogg&) = delete;
    Ogg& operator=(const Ogg&) = delete;

    void ForgetStreams() {
        for (auto& s : streams) ogg_stream_clear(&s->state);
        streams.clear();
    }

    Stream* Find(int serial) {
        for (auto& s : streams)
            if (s->state.serialno == serial) return s.get();
        return nullptr;
    }

    void Drop(Stream* stream) {
        ogg_stream_clear(&stream->state);
        std::erase_if(streams, [stream](const auto& s) { return s.get() == stream; });
    }

    // Takes one page; a refusal reason when it completes a setup header that must not pass.
    std::string Page(ogg_page& page) {
        const int serial = ogg_page_serialno(&page);
        Stream* stream = Find(serial);
        if (ogg_page_bos(&page) != 0) {
            if (stream == nullptr) {
                if (streams.size() >= kMaxOpenStreams)
                    return "more than " + std::to_string(kMaxOpenStreams) + " Ogg streams open at once";
                streams.push_back(std::make_unique<Stream>());
                stream = streams.back().get();
                ogg_stream_init(&stream->state, serial);
            } else {
                ogg_stream_reset_serialno(&stream->state, serial);
            }
            stream->packets = 0;
        }
        if (stream == nullptr) return {};
        if (ogg_stream_pagein(&stream->state, &page) != 0) return {};
        for (;;) {
            ogg_packet packet;
            const int got = ogg_stream_packetout(&stream->state, &packet);
            if (got == 0) break;
            if (got < 0) continue;  // a hole: libvorbisfile gives the stream up there
            ++stream->packets;
            if (PacketStartsWith(packet, kSetupPrefix)) {
                std::string why = CheckVorbisSetupHeader(
                    std::span<const uint8_t>(packet.packet, static_cast<size_t>(packet.bytes)));
                if (!why.empty()) return why;
            }
            if (stream->packets >= 3 || (stream->packets == 1 && !PacketStartsWith(packet, kIdentPrefix))) {
                Drop(stream);
                break;
            }
        }
        return {};
    }
};

VorbisSetupGate::VorbisSetupGate() : ogg_(std::make_unique<Ogg>()) {}
VorbisSetupGate::~VorbisSetupGate() = default;

size_t VorbisSetupGate::Feed(std::span<const uint8_t> bytes) {
    if (Refused()) return 0;
    const uint64_t start = fed_;
    // libogg takes a long a write; feed in slices well below it.
    constexpr size_t kSlice = size_t(1) << 20;
    for (size_t at = 0; at < bytes.size();) {
        const size_t n = std::min(bytes.size() - at, kSlice);
        char* buffer = ogg_sync_buffer(&ogg_->sync, static_cast<long>(n));
        if (buffer == nullptr) {
            why_ = "out of memory";
            return 0;
        }
        std::memcpy(buffer, bytes.data() + at, n);
        ogg_sync_wrote(&ogg_->sync, static_cast<long>(n));
        at += n;
        fed_ += n;
        for (;;) {
            ogg_page page;
            const long got = ogg_sync_pageseek(&ogg_->sync, &page);
            if (got == 0) break;
            const uint64_t pageStart = parsed_;
            parsed_ += static_cast<uint64_t>(got < 0 ? -got : got);
            if (got < 0) continue;  // bytes skipped to the next page
            why_ = ogg_->Page(page);
            if (!why_.empty()) return pageStart > start ? static_cast<size_t>(pageStart - start) : 0;
        }
    }
    return bytes.size();
}

void VorbisSetupGate::Restart() {
    ogg_sync_reset(&ogg_->sync);
    fed_ = parsed_ = 0;
    ogg_->ForgetStreams();
}

std::string CheckVorbisSetupHeaders(std::span<const uint8_t> data) {
    VorbisSetupGate gate;
    gate.Feed(data);
    return gate.Why();
}

}  // namespace plat
