#pragma once
// Follows the links of a chained Ogg file, read front to back, finds where each begins and where its Vorbis
// stream's last page ends (Links: the span a player reads of it, opening each link on its own), and refuses
// a layout that is no chain of whole links: one on which libvorbisfile's seeking open of the whole chain
// could fail after it has read a later link's headers. That open finds the links by bisection: for the link
// it stands in, it looks for the first page whose serial number is not one of the streams the link began,
// reads the headers of the link it takes to begin there, and goes on from that link the same way, one level
// of recursion a link. When a later level fails, the headers each earlier level read are never freed (a
// vorbis_info with its codebooks, up to megabytes a link). It can only fail there when the page it lands on
// begins no readable link, which a layout of whole links rules out:
//
// - every page belongs to a stream its link began (a page of another stream can be where the bisection
//   lands);
// - the streams a link begins have serial numbers of their own, none shared with another link unless the two
//   begin the same streams (the bisection takes a page of a shared stream for the link it stands in, then
//   lands on some later page of the other);
// - no two streams at the start of one link share a serial number;
// - every link but the last has a page of its Vorbis stream with a position, or begins a stream again,
//   after its headers and before the next link: libvorbisfile reads on from the headers to such a page and
//   starts the next bisection after it, past the next link's first page otherwise.
//
// The same open looks for a link's last Vorbis page backwards from the next link (or the file's end), 64 KB
// at a time, reading on to where it started at each step: a long run of bytes that begin no page costs it
// the square of the run, and a page of another stream after the last Vorbis page a step each. A run longer
// than kMaxBytesBetweenPages before any page but one of the link's Vorbis stream (a hole in the music is
// never searched that way), and more than kMaxPagesAfterVorbis such pages in the whole file, are refused.
//
// A link read on its own ends at its Vorbis stream's last page, where its reader finds its end: a failed
// capture before that page claiming bytes past it (the reader would wait there for bytes that never come,
// blind to the page) is refused too.
//
// Whether a read of a link could decode on and on without giving sound is judged packet by packet, on the
// same pages (vorbis_link_read_check.h).
//
// Whether each link's headers can be read is for the caller to try (Links). A file that begins no stream
// with its first page is left alone: libvorbisfile fails on it before reading a second link.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class OggLinkLayout {
public:
    /// Where a link begins (its first page) and where what a player reads of it ends: the end of the last
    /// page of its Vorbis stream (of its last page when it has none). Pages of other streams after that
    /// page, and whatever lies between it and the next link, are no part of the music.
    struct Span {
        uint64_t start = 0;
        uint64_t end = 0;
        // Its Vorbis stream's audio follows its headers after a jump in page numbers over pages that are
        // not there (as a page tool's cut keeps them), not over damaged bytes: a read from its first byte
        // meets a hole there, before any of its music (set by the Vorbis read check).
        bool jumpBeforeAudio = false;
    };

    static constexpr uint64_t kMaxBytesBetweenPages = uint64_t(1) << 20;
    static constexpr uint32_t kMaxPagesAfterVorbis = 256;

    /// The next page of the file, read front to back: `length` bytes from `start`.
    void Page(uint64_t start, uint64_t length, int serial, bool beginsStream, int64_t granule);
    /// The first packet of stream `serial` is a Vorbis identification header, whole on the page last given
    /// (which begins the stream, or begins it again).
    void VorbisIdent(int serial);
    /// The three Vorbis headers of stream `serial` are whole with the page last given.
    void VorbisHeadersDone(int serial);
    /// A capture pattern after the page last given proved no page; its claimed page would end at `claimEnd`.
    void FailedCapture(uint64_t claimEnd);
    /// The file has ended.
    void Finish();

    /// Why the layout is refused; empty while it is not.
    const std::string& Why() const { return why_; }
    /// Every link, the first included, in file order (stream offsets); none when the first page begins no
    /// stream.
    const std::vector<Span>& Links() const { return links_; }
    /// The current link's Vorbis stream (the last link begun); none while it has none.
    std::optional<int> VorbisSerial() const;

private:
    struct Link {
        uint64_t start = 0;
        std::vector<int> serials;  // the streams its first pages begin
        bool opening = true;       // still on its first pages, each beginning a stream
        bool hasVorbis = false;
        int vorbisSerial = 0;
        bool headersDone = false;
        // A page of its Vorbis stream with a position, or a stream begun again, after its headers.
        bool positionAfterHeaders = false;
        uint32_t pagesAfterVorbis = 0;      // pages of other streams since its Vorbis stream's last
        uint64_t vorbisEnd = 0;             // where its Vorbis stream's last page so far ends (0: none yet)
        uint64_t pagesEnd = 0;              // where its last page so far ends
        uint64_t captureReach = 0;          // the furthest a failed capture inside it claims
        uint64_t reachBeforeVorbisEnd = 0;  // the same, of those before its Vorbis stream's last page so far
    };

    // Takes a page after the first that begins a stream into the links.
    void Follow(uint64_t start, int serial, bool beginsStream, int64_t granule, bool vorbisPage);
    void Begin(uint64_t start, int serial);
    // The current link has ended (another begins, or the file ends).
    void Close(bool last);

    Link link_;
    bool started_ = false;
    uint64_t pagesEnd_ = 0;          // where the page last given ends
    uint32_t pagesAfterVorbis_ = 0;  // in the links closed so far
    bool ignored_ = false;           // the first page begins no stream
    int lastSerial_ = 0;             // of the page last given
    bool lastPageBegan_ = false;
    std::vector<Link> closed_;  // the links before the current one (serials and start only)
    std::vector<Span> links_;   // the links begun; the current one's end is set when it closes
    std::string why_;
};

}  // namespace plat
