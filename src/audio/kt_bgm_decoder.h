#pragma once
// The decoding half of the music player: an Ogg Vorbis stream read through caller-given callbacks,
// decoded ahead into 44.1 kHz stereo 16-bit PCM and cut into 8 KB blocks, honouring the stream's loop
// tags. It has no audio output and no thread, so tests pull its blocks directly; KT_BGM drives it from
// its feeder thread.
//
// Loop tags: a user comment containing "LOOPSTART" or "LOOPLENGTH" followed by "=" and a decimal sample
// number (the word only has to appear: "XLOOPSTART=5" counts; a later comment overrides an earlier one).
// With a valid LOOPLENGTH the window [LOOPSTART, LOOPSTART + LOOPLENGTH) repeats after the first pass,
// whatever the loop argument of Play; with loop on and no window the whole stream repeats from its start.
// Tags that cannot be honoured (negative start, length of 0 or less, a window past the stream's end,
// unreadable numbers) are dropped, and the music behaves as if it had none.
//
// Each return to the loop point (at the window's end, at the end of the stream, after a read error or a
// chained part of another layout) must be followed by decoded audio: a second return with nothing decoded
// since the first means the loop point cannot be read back, and the music ends there with a log line.
//
// A hole (a damaged page skipped, pages lost, a stream restarted under the same serial number) is read past
// as the other players do: only the stream's real end or an error that cannot be recovered ends or loops
// the music. A long run of holes with nothing decoded between them counts as such an error, and so does a
// hole met right after a loop return (the loop point lies in the damage and cannot be read back), but for
// one between a link's headers and its first audio packet (a page tool's cut keeps the page numbers of the
// pages it left out there): a return to the stream's start reads on past it.
//
// Processor time: decoding a music may cost at most half the time it plays, measured on the decoding
// thread's own clock over windows of kCpuWindowFrames staged frames (the first window allows
// kCpuFirstWindowExtraMicros more, for setting up the first link). A music that costs more (libvorbis
// rebuilding large decode tables at every link of a chain, the costliest floors at the highest rate and
// channel count) is ended with one log line naming it; a real music costs under a tenth.
//
// Moves: a return to the loop point, the step to a chain's next link and Rewind move the reading
// position. A move is decoding like any other: it seeks to a page (libvorbisfile skips the packets it
// passes without decoding them), then decodes and drops the frames from that page up to its target, one
// read at a time, as many as the page positions leave (a file can make them the whole link). A call stops a
// move where it stops reading (its processor limit, the music's share, Interrupt), and the next call goes on
// with it before reading anything else. Each source read checks those limits, so no seek inside
// libvorbisfile (a bisection over pages without positions reads a link again at every step back) runs past
// them by more than the work on what it holds when its read is refused, and the move is made again at the
// next call. No call into libvorbisfile decodes more than a packet or two between two checks: a read
// returns with the first packet that gives frames, the whole-file pass refuses a link where more than two
// audio packets in a row would give none or the decoder would be set up again before the link has given
// sound (plat::VorbisLinkReadCheck), and it bounds the comments libvorbis parses and frees in one go
// (plat::kMaxVorbisComments).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct OggVorbis_File;
struct vorbis_info;

namespace plat {
class Clock;
class PcmConverter;
}  // namespace plat
struct KT_BGM_SHARED_SOURCE;
struct KT_BGM_LINK;

// A byte source for the decoder, shaped like libvorbisfile's callbacks (and like the package's stream
// callbacks). The decoder owns `handle` once Open is called and releases it through `close`.
struct KT_BGM_SOURCE {
    void* handle = nullptr;
    size_t (*read)(void* destination, size_t size, size_t count, void* handle) = nullptr;
    int (*seek)(void* handle, int64_t offset, int origin) = nullptr;
    int (*close)(void* handle) = nullptr;
    long (*tell)(void* handle) = nullptr;
};

class KT_BGM_DECODER {
public:
    static constexpr size_t kHalfBytes = 8192;     // one staged block: 2,048 stereo frames
    static constexpr size_t kDecodeAhead = 16384;  // decoding pauses once this much is pending
    static constexpr int kMaxPasses = 99;          // reads of music per Decode call
    // Steps of a move per Decode call (its seek, or one read of frames it drops: a packet at most). A page
    // holds at most 255 packets, and a seek on true positions lands within a page of its target.
    static constexpr int kMaxMoveSteps = 512;
    // Holes in a row, with no audio decoded between them, after which the stream counts as unreadable. One
    // damaged or lost stretch of pages makes one hole, and audio follows it.
    static constexpr int kMaxHolesInARow = 64;
    // Decoded bytes never pending beyond this: each read adds at most one block after resampling, and
    // reading stops once kDecodeAhead bytes are pending.
    static constexpr size_t kMaxPendingBytes = kDecodeAhead + kHalfBytes;
    static constexpr int32_t kNoTag = -1;
    static constexpr int64_t kCpuWindowFrames = 4 * 44100;          // 4 s of music at the output rate
    static constexpr int64_t kCpuWindowMicros = 2'000'000;          // half of it
    static constexpr int64_t kCpuFirstWindowExtraMicros = 500'000;  // the first link's set-up
    static constexpr int64_t kNoCpuLimit = INT64_MAX;
    // The most bytes a music may have: its open reads it all once (a real 78 MB track in a tenth of a
    // second, the worst junk at some 9 ns a byte), so this bounds the open to about a second. At the highest
    // Vorbis quality in stereo it holds over half an hour.
    static constexpr uint64_t kMaxMusicBytes = uint64_t(128) << 20;

    KT_BGM_DECODER();
    ~KT_BGM_DECODER();
    KT_BGM_DECODER(const KT_BGM_DECODER&) = delete;
    KT_BGM_DECODER& operator=(const KT_BGM_DECODER&) = delete;

    /// Opens an Ogg Vorbis stream (Clear first). On failure the source is closed and false returned.
    /// Streams of 1..8 channels at 4 kHz..768 kHz are accepted (mixed to stereo, resampled to 44.1 kHz);
    /// others are refused with a log line (a lower rate would make each read expand into megabytes).
    /// Every setup header read from the source, this stream's and any later link's, is checked before
    /// libvorbis sees it (platform/audio/vorbis_setup_check.h). A seekable source is read whole once
    /// before libvorbisfile opens it: a refused header, links whose headers together pass the file's
    /// bound, more links than kMaxVorbisLinks, or a valid page beginning inside another page (where a
    /// reader that seeks would find pages that reading it through does not) fail the open with one log
    /// line, and so does a chain whose links are not laid out whole (plat::OggLinkLayout), a link on which a
    /// read would decode on without sound (plat::VorbisLinkReadCheck), and one whose
    /// bytes that begin no page would cost libogg's page search more checksum work than
    /// plat::kMaxFailedCapturesPerByte allows. libvorbisfile then opens each link of a seekable source on
    /// its own, on the link's span from its first page to its Vorbis stream's last page, and the decoder
    /// plays the links one after the other as a chain plays: no open reads outside the link it opens, so
    /// what the open reads of each byte is bounded whatever holes, junk or pages of other streams the links
    /// hold (libvorbisfile's open of a whole chain bisected it once a link and read its holes again each
    /// time), and what lies between the links and after the last is read once, here. Read front to back
    /// (no seek callback), the source is one stream that libvorbisfile follows through its links, and a
    /// refused header ends the music at that link, with one log line. A seekable source's leading ID3v2
    /// tags are skipped: the stream starts at the Ogg data after them. Every failed open says why in one log
    /// line.
    /// `name` (the music's file name) identifies the stream in log lines; empty leaves it unnamed.
    bool Open(const KT_BGM_SOURCE& source, std::string_view name = {});
    /// Closes the stream (through the source's close callback) and forgets everything.
    void Clear();
    bool IsOpen() const { return !links_.empty(); }

    int Channels() const { return channels_; }
    long Rate() const { return rate_; }
    /// Length of the stream in its own sample frames, -1 when unknown.
    int64_t TotalFrames() const { return total_; }
    /// The tags as read (kNoTag when absent) and whether the loop window is in use.
    int32_t LoopStartTag() const { return loopStartTag_; }
    int32_t LoopLengthTag() const { return loopLengthTag_; }
    /// The effective values after checking (kNoTag when not used).
    int32_t LoopStart() const { return loopStart_; }
    int32_t LoopLength() const { return loopLength_; }

    /// Goes back to the start of the stream for a new play: position 0, nothing pending, not finished.
    /// `cpuLimitMicros` bounds its seek as Decode's bounds its reads: a seek stopped there is made by the
    /// next Decode. False when the seek failed (the music is finished).
    bool Rewind(bool loop, int64_t cpuLimitMicros = kNoCpuLimit);
    /// Decodes ahead (at most kMaxPasses reads of music and kMaxMoveSteps steps of a move, stops once
    /// kDecodeAhead bytes are pending) and stages the next 8 KB block when there is one. At the end of a
    /// non-looping stream (or of a looping one that cannot go on, see Finished) the remaining tail is
    /// staged once padded with silence; after it, silent blocks are staged. `cpuLimitMicros`: this call
    /// reads no more once it has taken that much processor time (it may stage nothing then; the next call
    /// goes on). A call that takes the music past its processor-time share ends the music (see above).
    void Decode(int64_t cpuLimitMicros = kNoCpuLimit);
    /// Thread-safe: a Decode or Rewind running on another thread returns after its current read (the
    /// source reads nothing more for it, even inside a seek), and later Decode calls at once, until the
    /// next Rewind or Open.
    void Interrupt() { interrupted_.store(true); }
    /// The clock of the decoding's processor time: by default the calling thread's own
    /// (plat::ThreadCpuClock); tests give one they control. It must outlive the decoder.
    void SetCpuClock(const plat::Clock& clock) { cpuClock_ = &clock; }
    /// The staged block (8,192 bytes of 44.1 kHz stereo 16-bit PCM).
    std::span<const uint8_t, kHalfBytes> Staged() const { return staged_; }
    /// Decoded bytes waiting to be staged (at most kMaxPendingBytes).
    size_t PendingBytes() const { return pending_.size() * sizeof(int16_t); }
    /// Counts staged blocks (tells a caller whether Decode staged a new one).
    uint64_t StagedCount() const { return stagedCount_; }
    /// Bytes the page checks of the last Open put through the checksum (diagnostics and tests).
    uint64_t OpenChecksummedBytes() const { return openChecksummed_; }
    /// Reads of decoded audio since Open, kept or dropped by a move: each decodes a packet or two
    /// (diagnostics and tests).
    uint64_t Reads() const { return reads_; }
    /// The Ogg packet number of the last packet the link being read has decoded, -1 when it has decoded
    /// none since its last seek: the packets a stretch of decoding took in (diagnostics and tests).
    int64_t LastDecodedPacket() const;

    /// Set when a non-looping stream has reached its end or failed to read or seek, and when a looping one
    /// cannot go on: a seek back failed, or two returns to the loop point came with nothing decoded between
    /// them (the loop point cannot be read back; logged once, naming the music). Also when libvorbis could
    /// not set its decoder up for a link (it leaves the link's codebooks half built, and a second try would
    /// decode with them): logged once, and every later Rewind fails.
    bool Finished() const { return finished_.load(); }
    void SetFinished(bool finished) { finished_.store(finished); }

    /// Parses the text after "=" of a tag comment as a decimal int32. False when there is no "=", no
    /// digits, or the number does not fit.
    static bool ParseTagValue(std::string_view comment, int32_t* value);

private:
    friend struct KT_BGM_SHARED_SOURCE;
    enum class LoopTarget { kStreamStart, kLoopStart };
    // Where a move takes the reading position: Rewind's (frame 0, else the first link's first byte), a
    // loop return's (the first link's first byte, or the loop start), or the next link's first byte.
    enum class MoveKind { kNone, kRewind, kStreamStart, kLoopStart, kNextLink };
    struct Move {
        MoveKind kind = MoveKind::kNone;
        size_t link = 0;           // kNextLink: the link it goes to
        bool rawFallback = false;  // kRewind: the frame seek failed; the first byte instead
        bool sought = false;       // the seek is made; frames up to dropTo_ are still to be dropped
    };
    enum class Step { kDone, kMore, kFailed, kCut };
    // One Decode or Rewind call: its start on the processor clock and its limit, which cut its reads off.
    class CallScope {
    public:
        CallScope(KT_BGM_DECODER& decoder, int64_t cpuLimitMicros);
        ~CallScope();
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        KT_BGM_DECODER& decoder_;
    };

    void ReadTags();
    void StageFromPending();
    // A block was staged: counts it into the processor-time window, starting a new window when it is full.
    void CountStaged();
    // Seeks back for the next loop pass. False when the music has to end instead: the seek failed, or
    // nothing was kept since the previous return (logged once).
    bool LoopBack(LoopTarget target);
    // Starts a move and makes as much of it as the call allows at once (its seek; the frames it drops are
    // read in the call's next passes). False when it failed.
    bool StartMove(MoveKind kind, size_t link = 0);
    // One step of the move under way: its seek, or one read of the frames it drops.
    Step StepMove();
    // The move's seek, or the reading of what it drops, failed: kFailed, or Rewind's seek of the first byte
    // next.
    Step SoughtInVain();
    // The move failed: the music ends, or a link that cannot be reached reads as a read error.
    void MoveFailed(MoveKind kind);
    // Whether a read's result says libvorbis could not set its decoder up for the link; then the music
    // ends with one line, and nothing of it is read again.
    bool SetUpFailed(long result);
    // Whether the current call may read no more: Interrupt, its processor limit, or the music's share
    // (ending the music with its line when `end`). Outside a call only Interrupt counts.
    bool OutOfTime(bool end);
    int64_t Spent() const;
    std::string LogPrefix() const;
    // Logs, once a stream, why the setup-header check refused the source.
    void LogRefusal(const std::string& why, std::string_view outcome);
    // The link being read.
    OggVorbis_File* Current() const;
    // Whether a link's format is the one the music opened with; a link of another layout ends it.
    bool PlaysAsOpened(const vorbis_info* info) const;
    // Seeks to a sample frame of the whole music (setting dropTo_ where frames are still to be dropped),
    // or to the first byte of a link; libvorbisfile's result.
    int SeekFrame(int64_t frame);
    int SeekLinkStart(size_t link);
    // Makes `link` the one being read, releasing the decoding state of the one left.
    void SwitchTo(size_t link);
    // Stands a link on its stream at its last page, without its decoding state.
    static void StandAtEnd(OggVorbis_File& vf);
    int64_t CpuBudgetMicros() const;

    // The caller's source, which the links read through their setup-header checks; closed by Clear.
    std::unique_ptr<KT_BGM_SHARED_SOURCE> source_;
    std::vector<std::unique_ptr<KT_BGM_LINK>> links_;  // a seekable chain's links, or one stream read through
    size_t link_ = 0;                                  // the one being read
    int64_t linkFrame_ = 0;  // frames read of it since its start, where its reader counts them (KT_BGM_LINK)
    Move move_;              // a move not yet made whole
    int64_t dropTo_ = -1;    // the link frame the move's reads drop up to (-1: none)
    int dropHoles_ = 0;      // holes met while dropping
    bool fromLinkStart_ = false;  // the link is read from its first byte, and has given no frames since
    std::string name_;
    std::unique_ptr<plat::PcmConverter> converter_;
    int channels_ = 0;
    long rate_ = 0;
    int64_t total_ = -1;
    size_t readBytes_ = 0;  // bytes asked of one read: whole frames that resample into at most one block
    int32_t loopStartTag_ = kNoTag;
    int32_t loopLengthTag_ = kNoTag;
    int32_t loopStart_ = kNoTag;
    int32_t loopLength_ = kNoTag;
    bool loop_ = false;
    bool returnedIdle_ = false;  // a loop return happened and no frame has been kept since
    int holesInARow_ = 0;        // holes read since the last decoded audio or seek
    bool tailStaged_ = false;
    bool refusalLogged_ = false;
    bool setUpFailed_ = false;  // SetUpFailed: until Open, no Rewind plays the music again
    std::atomic<bool> finished_{false};
    std::atomic<bool> interrupted_{false};
    const plat::Clock* cpuClock_;
    bool inCall_ = false;              // a Decode or Rewind is running: its limits cut reads off
    int64_t callStart_ = 0;            // its processor clock at its start
    int64_t callLimit_ = kNoCpuLimit;  // its processor limit
    int64_t cpuWindowMicros_ = 0;      // processor time spent in the current window
    int64_t windowFrames_ = 0;         // frames staged in it
    bool firstWindow_ = true;

    std::vector<int16_t> pending_;     // decoded device-format samples not yet staged
    std::vector<int16_t> convertOut_;  // scratch
    std::vector<int16_t> readBuffer_;  // scratch for one read
    std::array<uint8_t, kHalfBytes> staged_{};
    uint64_t stagedCount_ = 0;
    uint64_t openChecksummed_ = 0;
    uint64_t reads_ = 0;
};
