#include "platform/audio/vorbis_setup_check.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/audio/ogg_hidden_page_finder.h"
#include "platform/audio/ogg_link_layout.h"
#include "platform/audio/ogg_page_sync.h"
#include "platform/audio/vorbis_link_read_check.h"

namespace plat {

namespace {

constexpr std::string_view kSetupPrefix("\x05vorbis", 7);
constexpr std::string_view kCommentPrefix("\x03vorbis", 7);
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

uint32_t LittleEndian32(const unsigned char* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// The comments a comment header makes libvorbis allocate one by one: the count it declares, when the
// packet can hold that many lengths after the vendor string (libvorbis refuses it before allocating any
// otherwise, and a header too short to say is refused by libvorbis too).
uint64_t CommentsToAllocate(const ogg_packet& packet) {
    const uint64_t bytes = static_cast<uint64_t>(packet.bytes);
    uint64_t at = kCommentPrefix.size();
    if (bytes < at + 4) return 0;
    at += 4 + uint64_t(LittleEndian32(packet.packet + at));
    if (bytes < at + 4) return 0;
    const uint32_t count = LittleEndian32(packet.packet + at);
    at += 4;
    return count <= (bytes - at) / 4 ? count : 0;
}

std::string MiB(uint64_t bytes) {
    return std::to_string((bytes + (uint64_t(1) << 20) - 1) >> 20) + " MiB";
}

constexpr std::string_view kRefused = "Vorbis setup header refused: ";

// The rule for one setup header, whoever asks: read whole as libvorbis reads it, and no more built from it
// alone than one file may build. `cost` receives what it builds, for the file's totals, and
// `longBlockModes`, when given, its modes' block flags.
std::string JudgeSetupHeader(std::span<const uint8_t> packet, int channels, VorbisSetupCost& cost,
                             std::vector<bool>* longBlockModes = nullptr) {
    const std::string why = ReadVorbisSetup(packet, channels, &cost, longBlockModes);
    if (!why.empty()) return std::string(kRefused) + why;
    if (cost.bytes > kMaxVorbisFileSetupBytes)
        return std::string(kRefused) + "libvorbis would build " + MiB(cost.bytes) + " from it (at most " +
               MiB(kMaxVorbisFileSetupBytes) + ")";
    return {};
}

}  // namespace

std::string CheckVorbisSetupPacket(std::span<const uint8_t> packet, int channels) {
    VorbisSetupCost cost;
    return JudgeSetupHeader(packet, channels, cost);
}

// libogg's state for the streams whose headers are still to come, and the file's totals. libvorbisfile
// reads a stream's three headers from its first page on (a page marked as the beginning of a stream) and
// ignores the stream after them, so a stream is followed from such a page to its third packet.
struct VorbisSetupGate::Ogg {
    struct Stream {
        ogg_stream_state state;
        int packets = 0;
        int channels = 0;         // from the identification header
        bool ident = false;       // its first packet is a Vorbis identification header
        VorbisPacketShape shape;  // its block sizes (from the identification header) and modes
    };

    // A multiplexed link opens all its streams before any of their headers ends: far fewer than this.
    static constexpr size_t kMaxOpenStreams = 64;

    OggPageSync sync;
    std::vector<std::unique_ptr<Stream>> streams;
    uint32_t links = 0;
    VorbisSetupCost totals;
    uint64_t comments = 0;                 // in the comment headers, for a seeking reader
    OggLinkLayout* layout = nullptr;       // told of each stream's Vorbis headers, for a seeking reader
    VorbisLinkReadCheck* reads = nullptr;  // told of each link's Vorbis packet shape, for a seeking reader

    Ogg() = default;
    ~Ogg() { Forget(); }
    Ogg(const Ogg&) = delete;
    Ogg& operator=(const Ogg&) = delete;

    void Forget() {
        for (auto& s : streams) ogg_stream_clear(&s->state);
        streams.clear();
        links = 0;
        totals = {};
        comments = 0;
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

    // Judges a setup header by the rule every caller shares, then adds it to the file's totals; a refusal
    // reason when it or the totals must not pass.
    std::string Setup(const ogg_packet& packet, int channels, std::vector<bool>* longBlockModes) {
        VorbisSetupCost cost;
        const std::string why =
            JudgeSetupHeader(std::span<const uint8_t>(packet.packet, static_cast<size_t>(packet.bytes)),
                             channels, cost, longBlockModes);
        if (!why.empty()) return why;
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
            stream->ident = false;
            stream->shape = {};
        }
        if (stream == nullptr) return {};
        if (ogg_stream_pagein(&stream->state, &page) != 0) return {};
        for (;;) {
            ogg_packet packet;
            const int got = ogg_stream_packetout(&stream->state, &packet);
            if (got == 0) break;
            if (got < 0) continue;  // a hole: libvorbisfile gives the stream up there
            ++stream->packets;
            if (stream->packets == 1 && PacketStartsWith(packet, kIdentPrefix)) {
                stream->channels = IdentChannels(packet);
                stream->ident = true;
                VorbisIdentBlockSizes(
                    std::span<const uint8_t>(packet.packet, static_cast<size_t>(packet.bytes)),
                    &stream->shape.shortBlock, &stream->shape.longBlock);
                if (layout != nullptr) layout->VorbisIdent(serial);
            }
            if (layout != nullptr && stream->ident && stream->packets == 2 &&
                PacketStartsWith(packet, kCommentPrefix)) {
                comments += CommentsToAllocate(packet);
                if (comments > kMaxVorbisComments)
                    return "Vorbis comment header refused: the file's comment headers hold more than " +
                           std::to_string(kMaxVorbisComments) + " comments";
            }
            if (PacketStartsWith(packet, kSetupPrefix)) {
                std::string why = Setup(packet, stream->channels, &stream->shape.longBlockModes);
                if (!why.empty()) return why;
                // The link's Vorbis stream has its headers: how its audio packets are read.
                if (reads != nullptr && stream->ident && stream->packets == 3 &&
                    stream->shape.longBlock != 0 && layout != nullptr && layout->VorbisSerial() == serial)
                    reads->VorbisHeaders(serial, stream->shape);
            }
            if (stream->packets >= 3 || (stream->packets == 1 && !PacketStartsWith(packet, kIdentPrefix))) {
                if (stream->packets >= 3 && stream->ident && layout != nullptr)
                    layout->VorbisHeadersDone(serial);
                Drop(stream);
                break;
            }
        }
        return {};
    }
};

VorbisSetupGate::VorbisSetupGate(Reader reader)
    : ogg_(std::make_unique<Ogg>()),
      hidden_(reader == Reader::kSeeking ? std::make_unique<OggHiddenPageFinder>() : nullptr),
      layout_(reader == Reader::kSeeking ? std::make_unique<OggLinkLayout>() : nullptr),
      reads_(reader == Reader::kSeeking ? std::make_unique<VorbisLinkReadCheck>() : nullptr) {
    ogg_->layout = layout_.get();
    ogg_->reads = reads_.get();
}
VorbisSetupGate::~VorbisSetupGate() = default;

size_t VorbisSetupGate::Feed(std::span<const uint8_t> bytes) {
    if (Refused()) return 0;
    const uint64_t start = fed_;
    // The hidden-page finder keeps what it is fed until the pages in it are known: feed in slices.
    constexpr size_t kSlice = size_t(1) << 20;
    for (size_t at = 0; at < bytes.size();) {
        const size_t n = std::min(bytes.size() - at, kSlice);
        ogg_->sync.Feed(bytes.subspan(at, n));
        if (hidden_) hidden_->Feed(bytes.subspan(at, n));
        at += n;
        fed_ += n;
        for (;;) {
            const OggPageSync::Event event = ogg_->sync.Next();
            if (event.kind == OggPageSync::Kind::kNeedMore) break;
            if (event.kind == OggPageSync::Kind::kSkipped) {
                skippedSincePage_ = true;
                if (hidden_) hidden_->Skipped(event.start, event.length);
                if (layout_ && event.claimEnd != 0) layout_->FailedCapture(event.claimEnd);
                continue;
            }
            ogg_page page{
                const_cast<unsigned char*>(event.header.data()), static_cast<long>(event.header.size()),
                const_cast<unsigned char*>(event.body.data()), static_cast<long>(event.body.size())};
            if (hidden_) {
                hidden_->Page(event.start, event.length);
                why_ = hidden_->Why();
            }
            // The layout is judged once the file has ended (Finish): the rules above speak first.
            if (why_.empty() && layout_) {
                const size_t links = layout_->Links().size();
                layout_->Page(event.start, event.length, ogg_page_serialno(&page), ogg_page_bos(&page) != 0,
                              ogg_page_granulepos(&page));
                if (layout_->Links().size() != links) reads_->BeginLink();
            }
            if (why_.empty()) why_ = ogg_->Page(page);
            if (why_.empty() && reads_) {
                reads_->Page(event.header, event.body, event.start, layout_->VorbisSerial(),
                             skippedSincePage_);
                why_ = reads_->Why();
            }
            skippedSincePage_ = false;
            if (!why_.empty()) return event.start > start ? static_cast<size_t>(event.start - start) : 0;
            pagesEnd_ = event.start + event.length;
            failedBeforeLastPage_ = ogg_->sync.FailedCaptureBytes();
            reachBeforeLastPage_ = ogg_->sync.FailedCaptureReach();
        }
        // A hidden page may end in bytes that complete no page of the front-to-back read.
        if (hidden_ && !hidden_->Why().empty()) {
            why_ = hidden_->Why();
            return 0;
        }
    }
    return bytes.size();
}

void VorbisSetupGate::Finish() {
    if (Refused() || !layout_) return;
    layout_->Finish();
    why_ = layout_->Why();
    if (!why_.empty()) return;
    links_ = layout_->Links();
    for (size_t i = 0; i < links_.size(); ++i) links_[i].jumpBeforeAudio = reads_->JumpBeforeAudio(i);
    // A reader given the file up to its last page checksums the captures before it that prove no page, at
    // every pass; junk that repeats the capture pattern makes that thousands of times its size.
    const uint64_t allowed = kMaxFailedCapturesPerByte * pagesEnd_ + kFailedCaptureAllowance;
    if (failedBeforeLastPage_ > allowed) {
        why_ = "Ogg file refused: its bytes that are no page hold capture patterns that would cost " +
               MiB(failedBeforeLastPage_) + " of checksums at each reading (at most " + MiB(allowed) + ")";
        return;
    }
    // Read up to its last page, such a capture would wait for bytes that never come and hide that page.
    if (reachBeforeLastPage_ > pagesEnd_)
        why_ = "Ogg file refused: a capture pattern before its last page claims a page that runs past it";
}

const std::vector<OggLinkLayout::Span>& VorbisSetupGate::Links() const {
    return links_;
}

uint64_t VorbisSetupGate::ChecksummedBytes() const {
    return ogg_->sync.ChecksummedBytes();
}

bool VorbisSetupGate::HeadersJudged() const {
    return ogg_->links > 0 && ogg_->streams.empty();
}

void VorbisSetupGate::Restart() {
    ogg_->sync.Reset();
    fed_ = pagesEnd_ = failedBeforeLastPage_ = reachBeforeLastPage_ = 0;
    skippedSincePage_ = false;
    links_.clear();
    ogg_->Forget();
    if (hidden_) hidden_->Restart();
    if (layout_) {
        layout_ = std::make_unique<OggLinkLayout>();
        ogg_->layout = layout_.get();
        reads_ = std::make_unique<VorbisLinkReadCheck>();
        ogg_->reads = reads_.get();
    }
}

std::string CheckWholeVorbisFile(std::span<const uint8_t> data) {
    VorbisSetupGate gate;
    gate.Feed(data);
    return gate.Why();
}

}  // namespace plat
