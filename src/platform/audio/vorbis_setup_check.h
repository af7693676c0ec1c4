#pragma once
// Checks the Vorbis setup headers of an Ogg stream before libvorbis reads them, for the effect decoder and
// the music decoder alike. libvorbis builds each codebook's decode table with one stack pointer per entry
// (24 bits allow 16 million: a 13-byte book kills any thread) and unpacks every book's values on the heap
// (up to 2^24 floats a book, from a few bytes); no real encoder comes near either, so a header asking for
// more than the bounds below is refused whole, before libvorbis sees it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace plat {

/// Most entries one codebook may declare (FFmpeg's own Vorbis decoder refuses more). libvorbis's stack
/// use while it builds a book is 8 bytes an entry: 512 KiB at this bound.
inline constexpr uint32_t kMaxVorbisBookEntries = 65536;
/// Most entries all codebooks of one setup header may declare together, and most values (entries times
/// dimensions) the books with a value lookup may unpack together. libvorbis's encoder writes about 19,000
/// entries and 86,000 values at most.
inline constexpr uint64_t kMaxVorbisSetupEntries = uint64_t(1) << 20;
inline constexpr uint64_t kMaxVorbisSetupValues = uint64_t(1) << 21;

/// Why the setup header packet `packet` (starting with 0x05 "vorbis") must not reach libvorbis; empty when
/// it may. A header that ends early or breaks the format is left to libvorbis, which refuses it itself.
std::string CheckVorbisSetupHeader(std::span<const uint8_t> packet);

/// Watches the bytes of an Ogg stream on their way to libvorbisfile and refuses the stream at the first
/// setup header of a Vorbis stream (any link of a chained file) that CheckVorbisSetupHeader refuses. Bytes
/// are judged before they are handed on: a header becomes readable only with its last page, and the bytes
/// that complete a refused one are never handed on.
class VorbisSetupGate {
public:
    VorbisSetupGate();
    ~VorbisSetupGate();
    VorbisSetupGate(const VorbisSetupGate&) = delete;
    VorbisSetupGate& operator=(const VorbisSetupGate&) = delete;

    /// Takes the next bytes of the stream and says how many of them, from the first, may go on to
    /// libvorbisfile: all, or, where they complete a refused setup header, those before the page that
    /// completes it; none once refused (the refusal sticks).
    size_t Feed(std::span<const uint8_t> bytes);
    /// The stream jumps (a seek): the next bytes fed do not follow the last ones.
    void Restart();
    bool Refused() const { return !why_.empty(); }
    /// Why the stream was refused (empty while it is not).
    const std::string& Why() const { return why_; }

private:
    struct Ogg;
    std::unique_ptr<Ogg> ogg_;
    std::string why_;
    uint64_t fed_ = 0;     // bytes fed since the last restart
    uint64_t parsed_ = 0;  // of those, bytes libogg has returned as pages or skipped
};

/// Why the Ogg data `data` must not reach libvorbis (every setup header in it checked); empty when it may.
std::string CheckVorbisSetupHeaders(std::span<const uint8_t> data);

}  // namespace plat
