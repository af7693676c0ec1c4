#pragma once
// Reads each link of an Ogg file the way libvorbisfile's reads go through it, packet by packet, and refuses
// a link on which one read would decode on without giving sound.
//
// A read (ov_read) returns as soon as a packet has given sample frames, at a hole, or at the link's end;
// packets that give none it decodes one after the other, between two reads of its source when they fit in
// the bytes it holds. libvorbis gives none for:
// - the first audio packet after its decoder is set up, or after a seek;
// - a packet flagged as its stream's end whose position lies below the count libvorbis has reached (it
//   trims the packet's frames off the end);
// - a packet claiming a position below the frames it has counted since it lost its count (after the set-up,
//   a skipped packet or a hole): it trims them off the beginning, all of them when the position is below 0.
// And libvorbisfile sets the decoder of the link up again (a fraction of a second at the setup bounds) at
// the first Vorbis page after a page beginning another stream of the link again.
//
// Real files meet those once in a while: the first packet of a stream; the pre-roll an FFmpeg cut writes as
// negative positions, trimmed once at its start; a stream's end page repeated by a joiner; the end page of
// the first part of a join cut by a page tool, in the middle. A file built so that packets give nothing
// again and again (pages of one packet each flagged as the end, pages of a skipped packet and one claiming
// a negative position, or a stream begun again between each two Vorbis pages) would keep one read decoding
// them all. So a link is followed from its first page as a read from there sees it, with libogg as
// libvorbisfile uses it and libvorbis's count kept as libvorbis keeps it, and refused where more than
// kMaxSilentPacketsInARow audio packets in a row give nothing, or where the decoder would be set up again
// before the link has given sound since its last set-up (a hole in between ends a read and counts as
// sound). A read that starts after a seek meets at most one more such packet.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plat {

/// What telling an audio packet's block size takes: the stream's two block sizes (its identification
/// header) and each mode's block flag (its setup header).
struct VorbisPacketShape {
    uint32_t shortBlock = 0;
    uint32_t longBlock = 0;
    std::vector<bool> longBlockModes;
};

/// The block sizes a Vorbis identification header `packet` declares, as libvorbis accepts them (64 to 8192
/// samples, the short one no longer than the long one); false when it does not.
bool VorbisIdentBlockSizes(std::span<const uint8_t> packet, uint32_t* shortBlock, uint32_t* longBlock);

class VorbisLinkReadCheck {
public:
    static constexpr int kMaxSilentPacketsInARow = 2;

    VorbisLinkReadCheck();
    ~VorbisLinkReadCheck();
    VorbisLinkReadCheck(const VorbisLinkReadCheck&) = delete;
    VorbisLinkReadCheck& operator=(const VorbisLinkReadCheck&) = delete;

    /// A new link begins with the next page given.
    void BeginLink();
    /// The current link's Vorbis stream `serial` has read its headers: its packets' shape.
    void VorbisHeaders(int serial, VorbisPacketShape shape);
    /// The next page of the file (its header with the segment table, and its body), at byte `start`;
    /// `vorbisSerial` is the current link's Vorbis stream, none while none has begun; `afterDamage`: bytes
    /// that are no page lie between it and the page before.
    void Page(std::span<const uint8_t> header, std::span<const uint8_t> body, uint64_t start,
              std::optional<int> vorbisSerial, bool afterDamage = false);

    /// Why the file is refused; empty while it is not.
    const std::string& Why() const { return why_; }
    /// Whether link `index` (in the order begun) has its Vorbis audio after its headers past a jump in page
    /// numbers, with no damaged bytes in between: read from its first byte, libvorbisfile meets a hole
    /// before its first audio packet there (OggLinkLayout::Span::jumpBeforeAudio).
    bool JumpBeforeAudio(size_t index) const { return index < jumps_.size() && jumps_[index]; }

private:
    struct Link;
    // libvorbisfile sets the current link's decoder up; false (and refused) when the link has given no
    // sound since it last did.
    bool SetUp();
    std::unique_ptr<Link> link_;
    std::vector<bool> jumps_;  // JumpBeforeAudio, of each link begun
    std::string why_;
};

}  // namespace plat
