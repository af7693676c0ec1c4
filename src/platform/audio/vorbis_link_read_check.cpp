#include "platform/audio/vorbis_link_read_check.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <utility>

#include "platform/audio/vorbis_setup_reader.h"

namespace plat {

namespace {

constexpr int kHeaderPackets = 3;

// 64-bit sums and differences as libvorbis's compiled C makes them of hostile positions: wrapping.
int64_t WrapAdd(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
int64_t WrapSub(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// libvorbis's decoding state as far as it decides how many frames a packet gives (vorbis_dsp_state and the
// count in its private state), updated as vorbis_synthesis_blockin updates it.
class VorbisFrameCount {
public:
    explicit VorbisFrameCount(const VorbisPacketShape& shape) : shape_(shape) { Restart(); }

    // vorbis_synthesis_init (a set-up) and vorbis_synthesis_restart (a seek).
    void SetUp() {
        longWindow_ = previousLong_ = false;
        Restart();
    }

    // One audio packet blocked in: the frames it gives (all of them read before the next packet comes).
    int64_t BlockIn(bool longBlock, int64_t packetNumber, int64_t position, bool endOfStream) {
        // A block is refused while frames are pending: libvorbisfile never blocks one in then, but a count
        // thrown off below leaves frames that can never be read (see Trim).
        if (current_ > returned_ && returned_ != -1) return Pending();
        previousLong_ = longWindow_;
        longWindow_ = longBlock;
        if (sequence_ == -1 || sequence_ + 1 != packetNumber) {
            position_ = -1;  // out of sequence: the count is lost
            sampleCount_ = -1;
        }
        sequence_ = packetNumber;
        const int64_t longHalf = shape_.longBlock / 2;
        const int32_t thisCenter = centerW_ != 0 ? static_cast<int32_t>(longHalf) : 0;
        const int32_t prevCenter = centerW_ != 0 ? 0 : static_cast<int32_t>(longHalf);
        centerW_ = centerW_ != 0 ? 0 : longHalf;
        const int64_t step = Block(previousLong_) / 4 + Block(longWindow_) / 4;
        if (returned_ == -1) {
            returned_ = current_ = thisCenter;  // the first block after a restart gives nothing
        } else {
            returned_ = prevCenter;
            current_ = prevCenter + static_cast<int32_t>(step);
        }
        sampleCount_ = sampleCount_ == -1 ? 0 : sampleCount_ + step;
        if (position_ == -1) {
            if (position != -1) {
                position_ = position;
                if (sampleCount_ > position) {
                    const int64_t extra = std::max<int64_t>(WrapSub(sampleCount_, position), 0);
                    if (endOfStream)
                        TrimEnd(extra);
                    else
                        TrimStart(extra);
                }
            }
        } else {
            position_ = WrapAdd(position_, step);
            if (position != -1 && position_ != position) {
                if (position_ > position && endOfStream) TrimEnd(WrapSub(position_, position));
                position_ = position;
            }
        }
        const int64_t frames = Pending();
        if (frames > 0) returned_ = current_;  // libvorbisfile's reads take them all
        return frames;
    }

private:
    void Restart() {
        centerW_ = shape_.longBlock / 2;
        current_ = static_cast<int32_t>(centerW_);
        returned_ = -1;
        position_ = -1;
        sequence_ = -1;
        sampleCount_ = -1;
    }

    int64_t Block(bool longBlock) const { return longBlock ? shape_.longBlock : shape_.shortBlock; }

    int64_t Pending() const { return returned_ > -1 && returned_ < current_ ? current_ - returned_ : 0; }

    // Cuts `extra` frames off the end of what is pending (a packet flagged as its stream's end).
    void TrimEnd(int64_t extra) {
        extra = std::min<int64_t>(extra, int64_t(current_) - int64_t(returned_));
        if (extra < 0) extra = 0;
        current_ = static_cast<int32_t>(current_ - extra);
    }

    // Cuts `extra` frames (0 or more) off the start of what is pending (the count found short).
    void TrimStart(int64_t extra) {
        // libvorbis adds the frames to an int: a count of 2^31 or more wraps, and a position wrapped
        // below 0 leaves the decoder refusing every later block, giving nothing until a restart.
        returned_ = static_cast<int32_t>(static_cast<uint32_t>(
            static_cast<uint64_t>(static_cast<int64_t>(returned_)) + static_cast<uint64_t>(extra)));
        if (returned_ > current_) returned_ = current_;
    }

    const VorbisPacketShape& shape_;
    bool longWindow_ = false;
    bool previousLong_ = false;
    int64_t centerW_ = 0;
    int32_t current_ = 0;
    int32_t returned_ = -1;
    int64_t position_ = -1;
    int64_t sequence_ = -1;
    int64_t sampleCount_ = -1;
};

}  // namespace

bool VorbisIdentBlockSizes(std::span<const uint8_t> packet, uint32_t* shortBlock, uint32_t* longBlock) {
    constexpr size_t kBlockSizesByte = 28;  // after the signature, version, channels, rate and bit rates
    if (packet.size() <= kBlockSizesByte) return false;
    const int shortBits = packet[kBlockSizesByte] & 15, longBits = packet[kBlockSizesByte] >> 4;
    if (shortBits < 6 || longBits > 13 || shortBits > longBits) return false;
    *shortBlock = uint32_t(1) << shortBits;
    *longBlock = uint32_t(1) << longBits;
    return true;
}

// One link as a read from its first page goes through it.
struct VorbisLinkReadCheck::Link {
    std::optional<int> serial;  // its Vorbis stream, once begun
    VorbisPacketShape shape;    // once its headers are read (no modes before)
    int modeBits = 0;
    ogg_stream_state stream{};
    bool streamOpen = false;
    int headersLeft = kHeaderPackets;  // packets of its Vorbis stream still to pass as its headers
    bool followed = true;              // false where libvorbisfile cannot open the link: nothing to judge
    bool opening = true;               // still on its first pages, each beginning a stream
    // libvorbisfile's decoder: set up at the link's first Vorbis page after its opening, dropped at a page
    // beginning another of the link's streams, set up again at the next Vorbis page. The opening counts as
    // one set-up: it is the link's own beginning, where a read from its first byte starts anyway.
    bool decoderSet = false;
    bool setUpOnce = false;                   // it has been set up since the opening
    bool cleared = false;                     // a page beginning another stream came since its last set-up
    uint64_t clearedAt = 0;                   // the page beginning a stream that last dropped it
    std::unique_ptr<VorbisFrameCount> count;  // made once its headers are past: reads begin there
    bool audioSeen = false;                   // an audio packet has come since its headers
    bool damageSinceHeaders = false;          // bytes that are no page lie after its headers' last page
    int silentInARow = 0;                     // audio packets that gave nothing since a read last returned
    bool readEndedSinceSetUp = false;  // a packet gave sound, or a hole ended a read, since the last set-up

    Link() = default;
    ~Link() {
        if (streamOpen) ogg_stream_clear(&stream);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
};

VorbisLinkReadCheck::VorbisLinkReadCheck() = default;
VorbisLinkReadCheck::~VorbisLinkReadCheck() = default;

void VorbisLinkReadCheck::BeginLink() {
    link_ = std::make_unique<Link>();
    jumps_.push_back(false);
}

void VorbisLinkReadCheck::VorbisHeaders(int serial, VorbisPacketShape shape) {
    if (!link_ || !link_->shape.longBlockModes.empty() || (link_->serial && serial != *link_->serial) ||
        shape.longBlockModes.empty())
        return;
    link_->serial = serial;
    link_->shape = std::move(shape);
    link_->modeBits = VorbisIlog(link_->shape.longBlockModes.size() - 1);
}

bool VorbisLinkReadCheck::SetUp() {
    Link& link = *link_;
    if (link.setUpOnce && !link.readEndedSinceSetUp) {
        why_ = "Ogg file refused: the page at byte " + std::to_string(link.clearedAt) +
               " begins a stream again before the link's Vorbis stream has given sound since its decoder was "
               "set up, and a read would set it up once more";
        return false;
    }
    // libvorbisfile starts the stream's packets anew where another stream's beginning dropped its decoder.
    if (link.cleared) ogg_stream_reset_serialno(&link.stream, *link.serial);
    if (link.count) link.count->SetUp();
    link.decoderSet = link.setUpOnce = true;
    link.cleared = link.readEndedSinceSetUp = false;
    return true;
}

void VorbisLinkReadCheck::Page(std::span<const uint8_t> header, std::span<const uint8_t> body, uint64_t start,
                               std::optional<int> vorbisSerial, bool afterDamage) {
    if (!why_.empty() || !link_ || !link_->followed || !vorbisSerial) return;
    Link& link = *link_;
    if (afterDamage && link.count) link.damageSinceHeaders = true;
    ogg_page page{const_cast<unsigned char*>(header.data()), static_cast<long>(header.size()),
                  const_cast<unsigned char*>(body.data()), static_cast<long>(body.size())};
    const int serial = ogg_page_serialno(&page);
    const bool begins = ogg_page_bos(&page) != 0;
    if (!begins) link.opening = false;
    if (serial != *vorbisSerial) {
        // libvorbisfile reads a page beginning another of the link's streams as a link's boundary, and
        // drops its decoder; the link's next Vorbis page sets it up again.
        if (!link.opening && begins) {
            if (link.decoderSet) link.clearedAt = start;
            link.decoderSet = false;
            link.cleared = true;
        }
        return;
    }
    if (!link.streamOpen) {
        link.serial = serial;
        ogg_stream_init(&link.stream, serial);
        link.streamOpen = true;
    }
    if (!link.opening && !link.decoderSet && !SetUp()) return;
    ogg_stream_pagein(&link.stream, &page);
    for (;;) {
        ogg_packet packet;
        const int got = ogg_stream_packetout(&link.stream, &packet);
        if (got == 0) break;
        if (link.headersLeft > 0) {
            if (got < 0 || (--link.headersLeft == 0 && link.shape.longBlockModes.empty())) {
                link.followed = false;  // libvorbisfile refuses headers broken so
                ogg_stream_clear(&link.stream);
                link.streamOpen = false;
                return;
            }
            if (link.headersLeft == 0) link.count = std::make_unique<VorbisFrameCount>(link.shape);
            continue;
        }
        if (got < 0) {
            // Before the first audio packet, the page numbers jump from the headers' to the audio's: a
            // page tool's cut, when no damaged bytes lie between.
            if (!link.audioSeen) jumps_.back() = !link.damageSinceHeaders;
            // A hole: the read returns with it.
            link.silentInARow = 0;
            link.readEndedSinceSetUp = true;
            continue;
        }
        if (!link.decoderSet && !SetUp()) return;  // audio on a page of the opening
        // vorbis_synthesis's look at the packet: an audio packet of one of the stream's modes, else
        // skipped (which loses libvorbis's count, as the packet number moves on).
        link.audioSeen = true;
        oggpack_buffer bits;
        oggpack_readinit(&bits, packet.packet, static_cast<int>(std::min<long>(packet.bytes, INT32_MAX)));
        if (oggpack_read(&bits, 1) != 0) continue;
        const long mode = oggpack_read(&bits, link.modeBits);
        if (mode < 0 || static_cast<size_t>(mode) >= link.shape.longBlockModes.size()) continue;
        const bool longBlock = link.shape.longBlockModes[static_cast<size_t>(mode)];
        if (longBlock) {
            oggpack_read(&bits, 1);
            if (oggpack_read(&bits, 1) < 0) continue;
        }
        if (link.count->BlockIn(longBlock, packet.packetno, packet.granulepos, packet.e_o_s != 0) > 0) {
            link.silentInARow = 0;
            link.readEndedSinceSetUp = true;
        } else if (++link.silentInARow > kMaxSilentPacketsInARow) {
            why_ = "Ogg file refused: " + std::to_string(link.silentInARow) +
                   " audio packets of its Vorbis stream in a row, up to the page at byte " +
                   std::to_string(start) + ", give no sound (at most " +
                   std::to_string(kMaxSilentPacketsInARow) + "), and one read would decode them all";
            return;
        }
    }
}

}  // namespace plat
