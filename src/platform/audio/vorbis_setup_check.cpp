#include "platform/audio/vorbis_setup_check.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/audio/ogg_hidden_page_finder.h"

namespace plat {

namespace {

constexpr std::string_view kSetupPrefix("\x05vorbis", 7);
constexpr std::string_view kIdentPrefix("\x01vorbis", 7);

bool PacketStartsWith(const ogg_packet& packet, std::string_view prefix) {
    return packet.bytes >= static_cast<long>(prefix.size()) &&
           std::memcmp(packet.packet, prefix.data(), prefix.size()) == 0;
}

// The channel count an identification header declares (libvorbis reads it after the 32-bit version); 0
// when the packet is too short to hold it, which no mapping accepts.
int IdentChannels(const ogg_packet& packet) {
    constexpr long kChannelsByte = 11;
    return packet.bytes > kChannelsByte ? packet.packet[kChannelsByte] : 0;
}

std::string MiB(uint64_t bytes) {
    return std::to_string((bytes + (uint64_t(1) << 20) - 1) >> 20) + " MiB";
}

constexpr std::string_view kRefused = "Vorbis setup header refused: ";

}  // namespace

std::string CheckVorbisSetupHeader(std::span<const uint8_t> packet, int channels) {
    VorbisSetupCost cost;
    const std::string why = ReadVorbisSetup(packet, channels, &cost);
    if (!why.empty()) return std::string(kRefused) + why;
    if (cost.bytes > kMaxVorbisFileSetupBytes)
        return std::string(kRefused) + "libvorbis would build " + MiB(cost.bytes) + " from it (at most " +
               MiB(kMaxVorbisFileSetupBytes) + ")";
    return {};
}

// libogg's state for the streams whose headers are still to come, and the file's totals. libvorbisfile
// reads a stream's three headers from its first page on (a page marked as the beginning of a stream) and
// ignores the stream after them, so a stream is followed from such a page to its third packet.
struct VorbisSetupGate::Ogg {
    struct Stream {
        ogg_stream_state state;
        int packets = 0;
        int channels = 0;  // from the identification header
    };

    // A multiplexed link opens all its streams before any of their headers ends: far fewer than this.
    static constexpr size_t kMaxOpenStreams = 64;

    ogg_sync_state sync;
    std::vector<std::unique_ptr<Stream>> streams;
    uint32_t links = 0;
    VorbisSetupCost totals;

    Ogg() { ogg_sync_init(&sync); }
    ~Ogg() {
        Forget();
        ogg_sync_clear(&sync);
    }
    Ogg(const Ogg&) = delete;
    Ogg& operator=(const Ogg&) = delete;

    void Forget() {
        for (auto& s : streams) ogg_stream_clear(&s->state);
        streams.clear();
        links = 0;
        totals = {};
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

    // Reads a setup header into the file's totals; a refusal reason when it or the totals must not pass.
    std::string Setup(const ogg_packet& packet, int channels) {
        VorbisSetupCost cost;
        const std::string why = ReadVorbisSetup(
            std::span<const uint8_t>(packet.packet, static_cast<size_t>(packet.bytes)), channels, &cost);
        if (!why.empty()) return std::string(kRefused) + why;
        totals.entries += cost.entries;
        totals.values += cost.values;
        totals.bytes += cost.bytes;
        if (totals.bytes > kMaxVorbisFileSetupBytes)
            return std::string(kRefused) + "with it libvorbis would build " + MiB(totals.bytes) +
                   " from the setup headers of " + std::to_string(links) + (links == 1 ? " link" : " links") +
                   " (at most " + MiB(kMaxVorbisFileSetupBytes) + " a file)";
        return {};
    }

    // Takes one page; a refusal reason when it must not pass.
    std::string Page(ogg_page& page) {
        const int serial = ogg_page_serialno(&page);
        Stream* stream = Find(serial);
        if (ogg_page_bos(&page) != 0) {
            if (++links > kMaxVorbisLinks)
                return "Ogg file refused: it begins more than " + std::to_string(kMaxVorbisLinks) +
                       " streams (chained links)";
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
            stream->channels = 0;
        }
        if (stream == nullptr) return {};
        if (ogg_stream_pagein(&stream->state, &page) != 0) return {};
        for (;;) {
            ogg_packet packet;
            const int got = ogg_stream_packetout(&stream->state, &packet);
            if (got == 0) break;
            if (got < 0) continue;  // a hole: libvorbisfile gives the stream up there
            ++stream->packets;
            if (stream->packets == 1 && PacketStartsWith(packet, kIdentPrefix))
                stream->channels = IdentChannels(packet);
            if (PacketStartsWith(packet, kSetupPrefix)) {
                std::string why = Setup(packet, stream->channels);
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

VorbisSetupGate::VorbisSetupGate(Reader reader)
    : ogg_(std::make_unique<Ogg>()),
      hidden_(reader == Reader::kSeeking ? std::make_unique<OggHiddenPageFinder>() : nullptr) {}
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
        if (hidden_) hidden_->Feed(bytes.subspan(at, n));
        at += n;
        fed_ += n;
        for (;;) {
            ogg_page page;
            const long got = ogg_sync_pageseek(&ogg_->sync, &page);
            if (got == 0) break;
            const uint64_t pageStart = parsed_;
            parsed_ += static_cast<uint64_t>(got < 0 ? -got : got);
            if (got < 0) {  // bytes skipped to the next page
                if (hidden_) hidden_->Skipped(pageStart, static_cast<uint64_t>(-got));
                continue;
            }
            if (hidden_) {
                hidden_->Page(pageStart, static_cast<uint64_t>(got));
                why_ = hidden_->Why();
            }
            if (why_.empty()) why_ = ogg_->Page(page);
            if (!why_.empty()) return pageStart > start ? static_cast<size_t>(pageStart - start) : 0;
        }
        // A hidden page may end in bytes that complete no page of the front-to-back read.
        if (hidden_ && !hidden_->Why().empty()) {
            why_ = hidden_->Why();
            return 0;
        }
    }
    return bytes.size();
}

void VorbisSetupGate::Restart() {
    ogg_sync_reset(&ogg_->sync);
    fed_ = parsed_ = 0;
    ogg_->Forget();
    if (hidden_) hidden_->Restart();
}

std::string CheckVorbisSetupHeaders(std::span<const uint8_t> data) {
    VorbisSetupGate gate;
    gate.Feed(data);
    return gate.Why();
}

}  // namespace plat
