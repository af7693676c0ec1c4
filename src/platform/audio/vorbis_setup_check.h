#pragma once
// Checks the Vorbis setup headers of an Ogg file before libvorbis reads them, for the effect decoder and
// the music decoder alike. Each header is read whole, field by field as libvorbis reads it
// (vorbis_setup_reader.h): one that breaks the format or ends early is refused, never passed on. libvorbis
// builds each codebook's decode table with one stack pointer per entry (24 bits allow 16 million: a 13-byte
// book kills any thread), unpacks every book's values on the heap (up to 2^24 floats a book, from a few
// bytes) and builds each residue a decode map from its class book (64 residues on one large book: hundreds
// of megabytes); libvorbisfile keeps every link's books of a chained file until it closes it, and opens a
// seekable file with one level of recursion a link. No real encoder comes near the bounds below; a header
// or a file asking for more is refused whole, before libvorbis sees it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/ogg_link_layout.h"
#include "platform/audio/vorbis_setup_reader.h"

namespace plat {

class OggHiddenPageFinder;
class VorbisLinkReadCheck;

/// Most entries one codebook may declare (FFmpeg's own Vorbis decoder refuses more). libvorbis's stack
/// use while it builds a book is 12 bytes an entry: 768 KiB at this bound.
inline constexpr uint32_t kMaxVorbisBookEntries = 65536;
/// Most entries all codebooks of one setup header may declare together, and most values (entries times
/// dimensions) the books with a value lookup may unpack together. libvorbis's encoder writes about 19,000
/// entries and 86,000 values at most.
inline constexpr uint64_t kMaxVorbisSetupEntries = uint64_t(1) << 20;
inline constexpr uint64_t kMaxVorbisSetupValues = uint64_t(1) << 21;
/// Most heap bytes libvorbis may build from all setup headers of one file together, every link's
/// (VorbisSetupCost::bytes). A header at both bounds above costs some 40 MiB; libvorbisenc's largest (six
/// channels at 48 kHz, quality 10) about 0.7 MiB, so a chained file of real links reaches this only past
/// 90 links.
inline constexpr uint64_t kMaxVorbisFileSetupBytes = uint64_t(64) << 20;
/// Most logical streams one file may begin (Ogg pages that begin a stream: the links of a chained file,
/// and each stream of a multiplexed link). libvorbisfile recurses once a link while it opens a seekable
/// chain (some 26,000 links exhaust an 8 MiB stack), the music decoder opens each link on its own, and both
/// keep a record of each; chained files of real music (an album, a radio capture) hold tens of links, not
/// hundreds.
inline constexpr uint32_t kMaxVorbisLinks = 256;
/// Most user comments the comment headers of one file may hold together, for a seeking reader (the music's
/// whole-file pass). libvorbis parses a comment header in one go as it opens a link, with an allocation of
/// its own for each comment, and frees each one as it closes it: millions of empty comments (4 bytes each)
/// hold a thread for seconds at each end and take gigabytes. Taggers write tens, and hundreds at most; at
/// this bound the parse and the free each take a few milliseconds and a few megabytes.
inline constexpr uint64_t kMaxVorbisComments = uint64_t(1) << 16;
/// Most bytes a reader of a file up to its last page may checksum, at each reading, for capture patterns
/// that begin no page: this many for each byte up to that page, and the allowance on top. A damaged page
/// costs about its own size once; junk that repeats the pattern every few bytes costs thousands of times
/// its size (libogg checksums the page each capture claims, then steps one byte on).
inline constexpr uint64_t kMaxFailedCapturesPerByte = 2;
inline constexpr uint64_t kFailedCaptureAllowance = uint64_t(1) << 20;

/// Why the setup header packet `packet` (starting with 0x05 "vorbis") of a stream of `channels` channels
/// must not reach libvorbis; empty when it may. VorbisSetupGate judges every setup header by this same
/// rule (one function under both) before it adds the header to the file's totals.
std::string CheckVorbisSetupPacket(std::span<const uint8_t> packet, int channels);

/// Watches the bytes of an Ogg file on their way to libvorbisfile and refuses the file at the first setup
/// header of a Vorbis stream (any link of a chained file) that CheckVorbisSetupPacket refuses, at the first
/// that takes the file's setup headers together past kMaxVorbisFileSetupBytes, and at the stream beginning
/// that takes it past kMaxVorbisLinks. Bytes are judged before they are handed on: a header becomes
/// readable only with its last page, and the bytes that complete a refused one are never handed on. The
/// totals count from the last restart, so a whole file fed from its start is judged whole. Pages are found
/// as libogg finds them, at a cost in proportion to the bytes (ogg_page_sync.h).
class VorbisSetupGate {
public:
    enum class Reader {
        kFrontToBack,  // what is fed is what the reader reads
        // The reader will seek in the file fed whole: a valid page beginning inside another page (which
        // a reader landing there would take for a page the others do not count) refuses it as well
        // (ogg_hidden_page_finder.h), and so does a layout of links on which libvorbisfile's seeking open
        // could fail after reading a later link (ogg_link_layout.h), a link on which one of its reads would
        // decode on without giving sound (vorbis_link_read_check.h), and comment headers holding more than
        // kMaxVorbisComments comments together. Finish judges the file's end.
        kSeeking,
    };

    explicit VorbisSetupGate(Reader reader = Reader::kFrontToBack);
    ~VorbisSetupGate();
    VorbisSetupGate(const VorbisSetupGate&) = delete;
    VorbisSetupGate& operator=(const VorbisSetupGate&) = delete;

    /// Takes the next bytes of the stream and says how many of them, from the first, may go on to
    /// libvorbisfile: all, or, where they complete a refused setup header (or begin a stream past the
    /// link bound), those before that page; none once refused (the refusal sticks).
    size_t Feed(std::span<const uint8_t> bytes);
    /// The stream jumps (a seek): the next bytes fed do not follow the last ones.
    void Restart();
    /// For a seeking reader, once the whole file is fed: refuses it when its last link's layout is refused,
    /// when a reader given the file up to its last page (PagesEnd) would checksum more than
    /// kMaxFailedCapturesPerByte for each of those bytes, plus kFailedCaptureAllowance, for capture patterns
    /// that begin no page, or when such a capture before the last page claims bytes past it (that reader
    /// would wait at it for bytes that never come, and miss the pages after it).
    void Finish();
    bool Refused() const { return !why_.empty(); }
    /// Why the stream was refused (empty while it is not).
    const std::string& Why() const { return why_; }
    /// Where the last page fed ends (an offset from the last restart; 0 before any page).
    uint64_t PagesEnd() const { return pagesEnd_; }
    /// For a seeking reader, once Finish has passed the file: its links, each from its first page to the end
    /// of its Vorbis stream's last page (offsets from the last restart; OggLinkLayout::Span); none before.
    const std::vector<OggLinkLayout::Span>& Links() const;
    /// Bytes put through the page checksum since the gate was made.
    uint64_t ChecksummedBytes() const;
    /// Whether a stream has begun since the last restart and every stream begun since has had its headers
    /// judged: a link read from its first page is past its headers.
    bool HeadersJudged() const;

private:
    struct Ogg;
    std::unique_ptr<Ogg> ogg_;
    std::unique_ptr<OggHiddenPageFinder> hidden_;  // only for a seeking reader
    std::unique_ptr<OggLinkLayout> layout_;        // only for a seeking reader
    std::unique_ptr<VorbisLinkReadCheck> reads_;   // only for a seeking reader
    std::string why_;
    uint64_t fed_ = 0;  // bytes fed since the last restart
    uint64_t pagesEnd_ = 0;
    uint64_t failedBeforeLastPage_ = 0;  // checksum bytes a libogg reader spends on failed captures up to it
    uint64_t reachBeforeLastPage_ = 0;   // the furthest byte those captures claim
    bool skippedSincePage_ = false;      // bytes that are no page came after the page last found
    std::vector<OggLinkLayout::Span> links_;  // once Finish has passed the file
};

/// Why the Ogg data `data` (a whole file) must not reach libvorbis, every setup header in it checked and
/// the file's totals with them; empty when it may.
std::string CheckWholeVorbisFile(std::span<const uint8_t> data);

}  // namespace plat
