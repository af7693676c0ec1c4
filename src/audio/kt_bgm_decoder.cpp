#include "audio/kt_bgm_decoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <type_traits>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/pcm_converter.h"
#include "platform/audio/sample_rate_limits.h"
#include "platform/audio/sound_signature.h"
#include "platform/audio/vorbis_setup_check.h"
#include "platform/system/clock.h"
#include "platform/system/log.h"

// The caller's byte source, shared by the readers of a chain's links. It remembers where it stands, so a
// reader seeks it only when another reader has moved it. It reads nothing for a call of the decoder that
// may read no more (KT_BGM_DECODER::OutOfTime): libvorbisfile then returns from whatever it was doing,
// a read or a seek, within the bytes it holds.
struct KT_BGM_SHARED_SOURCE {
    KT_BGM_SOURCE source;
    int64_t position = -1;  // -1: not known
    KT_BGM_DECODER* decoder = nullptr;
    bool cut = false;  // a read of the current call was refused: nothing it did since is to be trusted

    bool CutOff() {
        if (!cut && decoder->OutOfTime(false)) cut = true;
        return cut;
    }

    // Puts the source at `at` unless it stands there already.
    bool MoveTo(int64_t at) {
        if (position == at) return true;
        if (source.seek == nullptr || source.seek(source.handle, at, SEEK_SET) != 0) {
            position = -1;
            return false;
        }
        position = at;
        return true;
    }
};

// What libvorbisfile reads of the caller's source: the bytes from `base` to `end` (where a chain's link
// begins and where its Vorbis stream's last page ends, when the whole file was read first: what lies
// after is never read, nor searched for pages from the end), checked on their way: the bytes that would
// complete a refused setup header read as a read error, and so does everything after them. A stream read
// front to back is checked whole, as libvorbisfile reads each link's headers when it comes to it. A link of
// a seekable source is checked up to the end of its headers: libvorbisfile reads a seekable link's headers
// only as it opens it, from its first page, and never again; the rest was judged with the whole file.
struct KT_BGM_GATED_SOURCE {
    KT_BGM_SHARED_SOURCE* shared = nullptr;
    plat::VorbisSetupGate gate;
    int64_t base = 0;
    int64_t end = INT64_MAX;
    int64_t at = 0;            // the reader's position, an offset of the caller's source
    bool headersOnly = false;  // a seekable link's: the gate stops once its headers are judged
    bool checking = true;      // bytes still go through the gate

    static size_t Read(void* destination, size_t size, size_t count, void* handle) {
        auto* g = static_cast<KT_BGM_GATED_SOURCE*>(handle);
        if (size == 0) return 0;
        if (g->shared->CutOff()) {
            errno = EIO;  // a read error, not the end: libvorbisfile keeps what it holds
            return 0;
        }
        if (g->gate.Refused()) {
            errno = EIO;
            return 0;
        }
        count = std::min<uint64_t>(count, static_cast<uint64_t>(std::max<int64_t>(g->end - g->at, 0)) / size);
        if (count == 0) return 0;
        KT_BGM_SHARED_SOURCE& shared = *g->shared;
        // A source read front to back is never moved; one that seeks may stand where another link left it.
        if (shared.source.seek != nullptr && !shared.MoveTo(g->at)) {
            errno = EIO;
            return 0;
        }
        const size_t n = std::min(count, shared.source.read(destination, size, count, shared.source.handle));
        if (shared.position >= 0) shared.position += static_cast<int64_t>(n * size);
        if (n == 0) return 0;
        g->at += static_cast<int64_t>(n * size);
        if (!g->checking) return n;
        const size_t passed =
            g->gate.Feed(std::span<const uint8_t>(static_cast<const uint8_t*>(destination), n * size));
        if (g->headersOnly && g->gate.HeadersJudged()) g->checking = false;
        if (passed == n * size) return n;
        // The bytes before the refused header's page still go on (a previous link's last pages may share
        // the read with it); after them the source reads as failed, which libvorbisfile tells from the
        // stream's end by errno.
        if (passed < size) errno = EIO;
        return passed / size;  // the next read fails
    }
    // Moves the reader only: the shared source follows at the next read.
    static int Seek(void* handle, int64_t offset, int origin) {
        auto* g = static_cast<KT_BGM_GATED_SOURCE*>(handle);
        g->gate.Restart();
        int64_t from = 0;
        if (origin == SEEK_SET)
            from = g->base;
        else if (origin == SEEK_CUR)
            from = g->at;
        else if (origin == SEEK_END && g->end != INT64_MAX)
            from = g->end;
        else
            return -1;
        if (offset > INT64_MAX - from || from + offset < g->base || from + offset > g->end) return -1;
        g->at = from + offset;
        return 0;
    }
    static long Tell(void* handle) {
        const auto* g = static_cast<KT_BGM_GATED_SOURCE*>(handle);
        return g->at < g->base ? -1 : static_cast<long>(g->at - g->base);
    }
};

// One link of the music, as libvorbisfile reads it: a seekable source is played one link at a time, each
// opened on its own span, so no open reads beyond the link it opens; a source read front to back is one
// "link" that libvorbisfile follows through the chain itself.
struct KT_BGM_LINK {
    KT_BGM_GATED_SOURCE source;
    OggVorbis_File vf{};
    bool open = false;
    int64_t start = 0;       // where it begins in the Ogg data (for log lines)
    int64_t firstFrame = 0;  // its first sample frame in the whole music
    int64_t frames = 0;
    // A stream may begin at a page position past 0 (one cut from a longer stream); libvorbisfile counts its
    // sample frames from its first audio page's position. Opened on its own, a link counts those it decodes
    // from the page positions and those it seeks to from that start, so a loop window ending in the link,
    // or a loop start in it, would land off by the offset. In such a link, the first as any other, the
    // decoder counts the frames it reads itself (KT_BGM_DECODER::linkFrame_), from the first frame the link
    // plays: the frames other players decode at those places.
    bool countsFrames = false;
    bool jumpBeforeAudio = false;  // OggLinkLayout::Span::jumpBeforeAudio

    KT_BGM_LINK() = default;
    ~KT_BGM_LINK() {
        if (open) ov_clear(&vf);  // no close callback: the decoder closes the caller's source
    }
    KT_BGM_LINK(const KT_BGM_LINK&) = delete;
    KT_BGM_LINK& operator=(const KT_BGM_LINK&) = delete;
};

namespace {

constexpr size_t kReadBytes = 8192;

// Input frames that one read may take so that, resampled to 44.1 kHz, they make at most one staged block:
// below 44.1 kHz every input frame turns into several output frames.
size_t InputFramesPerBlock(long rate) {
    const uint64_t frames = uint64_t(KT_BGM_DECODER::kHalfBytes / plat::kAudioBytesPerFrame) *
                            static_cast<uint64_t>(rate) / uint64_t(plat::kAudioRate);
    return static_cast<size_t>(std::max<uint64_t>(frames, 1));
}

// Why libvorbisfile's open failed, from its return code.
std::string OpenError(int rc) {
    switch (rc) {
        case OV_EREAD:
            return "the stream could not be read";
        case OV_ENOTVORBIS:
            return "not an Ogg Vorbis stream";
        case OV_EVERSION:
            return "a Vorbis version this decoder does not read";
        case OV_EBADHEADER:
            return "its Vorbis headers are damaged";
        default:
            return "libvorbisfile could not open it (error " + std::to_string(rc) + ")";
    }
}

// What reading a seekable source whole found: where its Ogg data begins (past any leading ID3v2 tags) and
// where its last page ends, as offsets of the source, the spans of its links (offsets from the Ogg data's
// start), and why it must not reach libvorbisfile (empty when it may).
struct WholeSource {
    int64_t oggStart = 0;
    int64_t oggEnd = 0;
    std::vector<plat::OggLinkLayout::Span> links;
    uint64_t checksummed = 0;  // bytes the page checks put through the checksum
    std::string why;

    uint64_t PagesBytes() const { return static_cast<uint64_t>(oggEnd - oggStart); }
};

// Reads a seekable source whole, from where it stands. Leading ID3v2 tags (plat::LeadingId3v2Tags) are
// skipped, and everything after them goes through a setup-header gate for a seeking reader: a setup header
// refused, the setup headers of all links together past the file's bound, more links than the bound, a page
// hidden inside another or a layout of links that is no chain of whole links refuse the file. The whole
// file is judged before libvorbisfile sees any of it, and so is what it will read: each link up to the end
// of its Vorbis stream's last page (what follows is never read, so junk there costs one pass here and
// nothing after).
WholeSource CheckWholeSource(const KT_BGM_SOURCE& source) {
    WholeSource whole;
    const long start = source.tell != nullptr ? source.tell(source.handle) : 0;
    std::vector<uint8_t> chunk(size_t(64) << 10);
    size_t lo = 0, hi = 0;
    uint64_t read = 0;
    // Keeps chunk[lo, hi) and reads on after it; false at the stream's end, or past the most a music may
    // have.
    auto fill = [&] {
        std::memmove(chunk.data(), chunk.data() + lo, hi - lo);
        hi -= lo;
        lo = 0;
        const size_t n = source.read(chunk.data() + hi, 1, chunk.size() - hi, source.handle);
        if (n == 0 || n > chunk.size() - hi) return false;
        hi += n;
        read += n;
        return read <= KT_BGM_DECODER::kMaxMusicBytes;
    };
    const auto tooLarge = [&] { return read > KT_BGM_DECODER::kMaxMusicBytes; };
    const std::string tooLargeWhy =
        "larger than the " + std::to_string(KT_BGM_DECODER::kMaxMusicBytes >> 20) + " MiB a music may have";
    int64_t tagBytes = 0;
    plat::LeadingId3v2Tags tags;
    for (;;) {
        while (hi - lo < plat::kId3v2HeaderBytes && fill()) {
        }
        if (hi - lo < plat::kId3v2HeaderBytes) break;
        uint64_t skip = tags.Next(
            std::span<const uint8_t, plat::kId3v2HeaderBytes>(chunk.data() + lo, plat::kId3v2HeaderBytes));
        if (skip == 0) break;
        tagBytes += static_cast<int64_t>(skip);  // at most 2^28 + 20 bytes a tag
        while (skip > 0) {
            const size_t take = static_cast<size_t>(std::min<uint64_t>(skip, hi - lo));
            lo += take;
            skip -= take;
            if (skip > 0 && !fill()) {
                whole.why = tooLarge() ? tooLargeWhy : "the stream ends inside its ID3v2 tag";
                return whole;
            }
        }
    }
    plat::VorbisSetupGate gate(plat::VorbisSetupGate::Reader::kSeeking);
    do {
        gate.Feed(std::span<const uint8_t>(chunk.data() + lo, hi - lo));
        if (gate.Refused()) break;
        lo = hi = 0;
    } while (fill());
    if (tooLarge()) {
        whole.why = tooLargeWhy;
        return whole;
    }
    gate.Finish();
    whole.checksummed = gate.ChecksummedBytes();
    if (gate.Refused()) {
        whole.why = gate.Why();
        return whole;
    }
    whole.oggStart = int64_t(start) + tagBytes;
    whole.oggEnd = whole.oggStart + static_cast<int64_t>(gate.PagesEnd());
    whole.links = gate.Links();
    if (start < 0) whole.why = "the stream cannot be read again from its start";
    return whole;
}

std::string Seconds(int64_t micros) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(micros) / 1e6);
    return text;
}

const plat::ThreadCpuClock kThreadCpuClock;

}  // namespace

KT_BGM_DECODER::KT_BGM_DECODER() : cpuClock_(&kThreadCpuClock), readBuffer_(kReadBytes / sizeof(int16_t)) {}

KT_BGM_DECODER::~KT_BGM_DECODER() {
    Clear();
}

bool KT_BGM_DECODER::Open(const KT_BGM_SOURCE& source, std::string_view name) {
    Clear();
    name_.assign(name);
    if (source.read == nullptr) {
        plat::LogLine(LogPrefix() + "the stream cannot be read; not played");
        if (source.close != nullptr && source.handle != nullptr) source.close(source.handle);
        Clear();
        return false;
    }
    source_ = std::make_unique<KT_BGM_SHARED_SOURCE>();
    source_->source = source;
    source_->decoder = this;
    ov_callbacks callbacks{};
    callbacks.read_func = &KT_BGM_GATED_SOURCE::Read;
    static_assert(std::is_same_v<ogg_int64_t, int64_t>);
    callbacks.seek_func = source.seek != nullptr ? &KT_BGM_GATED_SOURCE::Seek : nullptr;
    callbacks.tell_func = source.tell != nullptr ? &KT_BGM_GATED_SOURCE::Tell : nullptr;
    // No close callback: the links share the caller's source, which Clear closes once.

    // A source read front to back is one stream that libvorbisfile follows from link to link itself.
    std::vector<plat::OggLinkLayout::Span> spans{{0, 0}};
    int64_t oggStart = 0;
    openChecksummed_ = 0;
    if (source.seek != nullptr) {
        WholeSource whole = CheckWholeSource(source);
        openChecksummed_ = whole.checksummed;
        if (!whole.why.empty()) {
            plat::LogLine(LogPrefix() + whole.why + "; not played");
            Clear();
            return false;
        }
        oggStart = whole.oggStart;
        // No links: the first page begins no stream, which libvorbisfile refuses with its own reason.
        spans = whole.links.empty() ? std::vector<plat::OggLinkLayout::Span>{{0, whole.PagesBytes()}}
                                    : std::move(whole.links);
        spans.front().start = 0;  // the first link is read from where the Ogg data begins, as a file is
    }
    for (size_t i = 0; i < spans.size(); ++i) {
        auto link = std::make_unique<KT_BGM_LINK>();
        link->start = static_cast<int64_t>(spans[i].start);
        link->source.shared = source_.get();
        link->source.base = link->source.at = oggStart + link->start;
        link->jumpBeforeAudio = spans[i].jumpBeforeAudio;
        if (source.seek != nullptr) {
            link->source.end = oggStart + static_cast<int64_t>(spans[i].end);
            link->source.headersOnly = true;
        }
        const int rc = ov_open_callbacks(&link->source, &link->vf, nullptr, 0, callbacks);
        openChecksummed_ += link->source.gate.ChecksummedBytes();
        const plat::VorbisSetupGate& gate = link->source.gate;
        if (rc == 0) link->open = true;
        if (rc != 0 || gate.Refused()) {
            if (gate.Refused())
                LogRefusal(gate.Why(), "not played");
            else if (i == 0)
                plat::LogLine(LogPrefix() + OpenError(rc) + "; not played");
            else
                plat::LogLine(LogPrefix() + "the link at byte " + std::to_string(link->start) +
                              " cannot be opened: " + OpenError(rc) + "; not played");
            link.reset();
            Clear();
            return false;
        }
        // libvorbisfile's offset of the link's first frame (public in its state, with no accessor).
        link->countsFrames = link->vf.pcmlengths != nullptr && link->vf.pcmlengths[0] > 0;
        links_.push_back(std::move(link));
    }
    const vorbis_info* info = ov_info(&links_.front()->vf, -1);
    if (info == nullptr || info->channels < 1 || info->channels > plat::kMaxChannels ||
        info->rate < plat::kMinSampleRate || info->rate > plat::kMaxSampleRate) {
        if (info == nullptr)
            plat::LogLine(LogPrefix() + "the stream has no format; not played");
        else
            plat::LogLine(LogPrefix() + "stream of " + std::to_string(info->channels) + " channels at " +
                          std::to_string(info->rate) + " Hz not played (1 to " +
                          std::to_string(plat::kMaxChannels) + " channels at " +
                          std::to_string(plat::kMinSampleRate) + " to " +
                          std::to_string(plat::kMaxSampleRate) + " Hz)");
        Clear();
        return false;
    }
    channels_ = info->channels;
    rate_ = info->rate;
    if (ov_seekable(&links_.front()->vf)) {
        // The chain's sample frames, link after link; a hostile length saturates rather than wraps.
        total_ = 0;
        for (const auto& link : links_) {
            link->firstFrame = total_;
            link->frames = std::max<int64_t>(ov_pcm_total(&link->vf, -1), 0);
            total_ = link->frames > INT64_MAX - total_ ? INT64_MAX : total_ + link->frames;
        }
    }
    if (total_ == 0) {  // nothing to play: looping it would spin without output
        plat::LogLine(LogPrefix() + "the stream holds no audio; not played");
        Clear();
        return false;
    }
    converter_ = std::make_unique<plat::PcmConverter>(channels_, rate_);
    const size_t frameBytes = static_cast<size_t>(channels_) * sizeof(int16_t);
    readBytes_ = std::min(kReadBytes / frameBytes, InputFramesPerBlock(rate_)) * frameBytes;
    ReadTags();
    return true;
}

void KT_BGM_DECODER::Clear() {
    links_.clear();  // libvorbisfile's state first: it reads through the source
    link_ = 0;
    linkFrame_ = 0;
    move_ = {};
    dropTo_ = -1;
    dropHoles_ = 0;
    fromLinkStart_ = false;
    if (source_ != nullptr && source_->source.close != nullptr && source_->source.handle != nullptr)
        source_->source.close(source_->source.handle);
    source_.reset();
    name_.clear();
    converter_.reset();
    channels_ = 0;
    rate_ = 0;
    total_ = -1;
    readBytes_ = 0;
    loopStartTag_ = loopLengthTag_ = loopStart_ = loopLength_ = kNoTag;
    loop_ = false;
    returnedIdle_ = false;
    holesInARow_ = 0;
    tailStaged_ = false;
    refusalLogged_ = false;
    setUpFailed_ = false;
    finished_ = false;
    interrupted_ = false;
    cpuWindowMicros_ = 0;
    windowFrames_ = 0;
    firstWindow_ = true;
    pending_.clear();
    staged_.fill(0);
    reads_ = 0;
}

void KT_BGM_DECODER::LogRefusal(const std::string& why, std::string_view outcome) {
    if (refusalLogged_) return;
    refusalLogged_ = true;
    plat::LogLine(LogPrefix() + why + "; " + std::string(outcome));
}

bool KT_BGM_DECODER::PlaysAsOpened(const vorbis_info* info) const {
    return info != nullptr && info->channels == channels_ && info->rate == rate_;
}

OggVorbis_File* KT_BGM_DECODER::Current() const {
    return &links_[link_]->vf;
}

void KT_BGM_DECODER::SwitchTo(size_t link) {
    if (link == link_) return;
    // The link left keeps its headers but not its decoding state (a few hundred kilobytes at most, for each
    // of up to kMaxVorbisLinks links), as a chain read through keeps one: StandAtEnd drops it, and
    // libvorbisfile makes it again when the link is next read.
    StandAtEnd(links_[link_]->vf);
    link_ = link;
}

void KT_BGM_DECODER::StandAtEnd(OggVorbis_File& vf) {
    // A seek to the link's last page, which libvorbisfile reads to stand on the link's stream again, as
    // after its open (a page seek within the link expects that), without its decoding state.
    ov_raw_seek(&vf, ov_raw_total(&vf, -1));
}

int KT_BGM_DECODER::SeekFrame(int64_t frame) {
    // As libvorbisfile seeks in a chain: in the last link that begins at or before the frame.
    size_t link = 0;
    for (size_t i = 0; i < links_.size(); ++i)
        if (links_[i]->firstFrame <= frame) link = i;
    SwitchTo(link);
    const int64_t at = frame - links_[link]->firstFrame;
    dropTo_ = -1;
    // A page seek that failed (a read refused) dropped the link's decoding state, and libvorbisfile's next
    // page seek in the same link would then lose the packet it lands on: stand on the link's stream again
    // first, as after its open.
    if (Current()->ready_state < STREAMSET) StandAtEnd(*Current());
    // To the page before the frame, whose position libvorbisfile counts from the link's first frame; the
    // move then reads on to the frame, a read at a time (StepMove). libvorbisfile's exact seek would decode
    // its way there itself, between two reads of the source, through as many packets as the page positions
    // leave to the frame: a whole link, on a file whose positions start again at every page.
    const int rc = ov_pcm_seek_page(Current(), at);
    fromLinkStart_ = false;
    linkFrame_ = rc == 0 ? ov_pcm_tell(Current()) : 0;
    dropTo_ = at;
    dropHoles_ = 0;
    return rc;
}

int KT_BGM_DECODER::SeekLinkStart(size_t link) {
    SwitchTo(link);
    linkFrame_ = 0;
    const int rc = ov_raw_seek(Current(), 0);
    fromLinkStart_ = rc == 0;
    return rc;
}

int64_t KT_BGM_DECODER::CpuBudgetMicros() const {
    return kCpuWindowMicros + (firstWindow_ ? kCpuFirstWindowExtraMicros : 0);
}

int64_t KT_BGM_DECODER::LastDecodedPacket() const {
    if (!IsOpen() || Current()->ready_state < INITSET) return -1;
    return Current()->vd.sequence;
}

int64_t KT_BGM_DECODER::Spent() const {
    return std::max<int64_t>(cpuClock_->Microseconds() - callStart_, 0);
}

bool KT_BGM_DECODER::OutOfTime(bool end) {
    if (interrupted_) return true;
    if (!inCall_) return false;
    const int64_t used = Spent();
    if (cpuWindowMicros_ + used > CpuBudgetMicros()) {
        if (end) {
            plat::LogLine(LogPrefix() + "decoding took " + Seconds(cpuWindowMicros_ + used) +
                          " of processor time for " + Seconds(windowFrames_ * 1'000'000 / plat::kAudioRate) +
                          " of music (at most half the time it plays); the music ends");
            finished_ = true;
        }
        return true;
    }
    return used >= callLimit_;
}

bool KT_BGM_DECODER::StartMove(MoveKind kind, size_t link) {
    move_ = Move{kind, link};
    dropTo_ = -1;
    for (;;) {
        switch (StepMove()) {
            case Step::kDone:
                move_ = {};
                return true;
            case Step::kFailed:
                move_ = {};
                return false;
            case Step::kCut:
                return true;  // the next call makes it
            case Step::kMore:
                if (move_.sought) return true;  // what it drops is read in the call's next passes
                break;                          // Rewind's second seek, at once
        }
    }
}

KT_BGM_DECODER::Step KT_BGM_DECODER::StepMove() {
    if (!move_.sought) {
        int rc = 0;
        switch (move_.kind) {
            case MoveKind::kRewind:
                // To frame 0 itself, not cross-lapped into it: what was decoded before has been dropped, so
                // blending its tail into the new start would only smear the first milliseconds.
                rc = move_.rawFallback ? SeekLinkStart(0) : SeekFrame(0);
                break;
            case MoveKind::kStreamStart:
                rc = SeekLinkStart(0);
                break;
            case MoveKind::kLoopStart:
                rc = SeekFrame(loopStart_ >= 0 ? loopStart_ : 0);
                break;
            case MoveKind::kNextLink:
                rc = SeekLinkStart(move_.link);
                break;
            case MoveKind::kNone:
                return Step::kDone;
        }
        // Whatever libvorbisfile made of a refused read (a failure, or the link's end taken for the
        // frame), the seek is made again.
        if (source_->cut) return Step::kCut;
        if (rc != 0) return SoughtInVain();
        move_.sought = true;
        return dropTo_ > linkFrame_ ? Step::kMore : Step::kDone;
    }
    // Frames between the page the seek found and its target: decoded, as the page positions require,
    // and dropped. No conversion: the frames are only counted.
    float** pcm = nullptr;
    int section = 0;
    const long n = ov_read_float(
        Current(), &pcm, static_cast<int>(std::min<int64_t>(dropTo_ - linkFrame_, INT32_MAX)), &section);
    ++reads_;
    if (n <= 0 && source_->cut) return Step::kCut;  // the read goes on at the next call
    if (SetUpFailed(n)) return Step::kFailed;
    if (n == OV_HOLE && ++dropHoles_ < kMaxHolesInARow) return Step::kMore;
    if (n <= 0) return SoughtInVain();
    linkFrame_ += n;
    return linkFrame_ >= dropTo_ ? Step::kDone : Step::kMore;
}

KT_BGM_DECODER::Step KT_BGM_DECODER::SoughtInVain() {
    if (move_.kind != MoveKind::kRewind || move_.rawFallback) return Step::kFailed;
    // Rewind's frame seek failed, or the frames it left to drop could not be read: the first byte instead.
    move_.rawFallback = true;
    move_.sought = false;
    return Step::kMore;
}

void KT_BGM_DECODER::MoveFailed(MoveKind kind) {
    move_ = {};
    if (setUpFailed_) {
        finished_ = true;
        return;
    }
    // A link that cannot be reached is a read error; a loop return that cannot be made ends the music.
    if (kind != MoveKind::kNextLink || !loop_ || !LoopBack(LoopTarget::kLoopStart)) finished_ = true;
}

bool KT_BGM_DECODER::SetUpFailed(long result) {
    // libvorbis builds a link's codebooks for decoding as it sets its decoder up (libvorbisfile does that at
    // the link's first read after a seek or a beginning), and one it cannot build (codeword lengths that
    // make no code) fails the set-up after the books before it are built. It keeps those, and takes the
    // half-built set for whole at the next set-up: a division by zero in libvorbis. libvorbisfile's read
    // says OV_EBADLINK only for a failed set-up of a link it can seek in.
    if (result != OV_EBADLINK) return false;
    if (!setUpFailed_)
        plat::LogLine(LogPrefix() + "libvorbis cannot set its decoder up for the link at byte " +
                      std::to_string(links_[link_]->start) + "; the music ends");
    setUpFailed_ = true;
    finished_ = true;
    return true;
}

std::string KT_BGM_DECODER::LogPrefix() const {
    return name_.empty() ? std::string("music: ") : "music: " + name_ + ": ";
}

bool KT_BGM_DECODER::ParseTagValue(std::string_view comment, int32_t* value) {
    const size_t eq = comment.find('=');
    if (eq == std::string_view::npos) return false;
    size_t i = eq + 1;
    while (i < comment.size() && (comment[i] == ' ' || comment[i] == '\t')) ++i;
    bool negative = false;
    if (i < comment.size() && (comment[i] == '-' || comment[i] == '+')) negative = comment[i++] == '-';
    int64_t v = 0;
    size_t digits = 0;
    while (i < comment.size() && comment[i] >= '0' && comment[i] <= '9') {
        v = v * 10 + (comment[i++] - '0');
        if (v > int64_t(INT32_MAX) + 1) return false;
        ++digits;
    }
    if (digits == 0) return false;
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

void KT_BGM_DECODER::ReadTags() {
    bool hasStart = false, hasLength = false, startOk = false, lengthOk = false;
    int32_t start = 0, length = 0;
    if (const vorbis_comment* vc = ov_comment(&links_.front()->vf, -1)) {
        for (int i = 0; i < vc->comments; ++i) {
            if (vc->user_comments == nullptr || vc->user_comments[i] == nullptr) continue;
            const size_t len = vc->comment_lengths != nullptr ? static_cast<size_t>(vc->comment_lengths[i])
                                                              : std::strlen(vc->user_comments[i]);
            const std::string_view c(vc->user_comments[i], len);
            if (c.find("LOOPSTART") != std::string_view::npos) {
                hasStart = true;
                startOk = ParseTagValue(c, &start);
            }
            if (c.find("LOOPLENGTH") != std::string_view::npos) {
                hasLength = true;
                lengthOk = ParseTagValue(c, &length);
            }
        }
    }
    loopStartTag_ = hasStart && startOk ? start : kNoTag;
    loopLengthTag_ = hasLength && lengthOk ? length : kNoTag;

    const bool startValid = !hasStart || (startOk && start >= 0 && (total_ < 0 || start < total_));
    if (hasLength) {
        const int64_t s = hasStart ? start : 0;
        const bool valid = startValid && lengthOk && length > 0 && (total_ < 0 || s + length <= total_);
        if (valid) {
            loopStart_ = static_cast<int32_t>(s);
            loopLength_ = length;
        }
    } else if (hasStart && startValid) {
        loopStart_ = start;  // only where a read error inside a looping stream resumes
    }
}

bool KT_BGM_DECODER::Rewind(bool loop, int64_t cpuLimitMicros) {
    if (!IsOpen()) return false;
    const CallScope call(*this, cpuLimitMicros);
    interrupted_ = false;
    loop_ = loop;
    returnedIdle_ = false;  // the first failure of a new play still gets a return
    holesInARow_ = 0;
    pending_.clear();
    converter_->Reset();
    tailStaged_ = false;
    staged_.fill(0);
    finished_ = setUpFailed_;
    if (setUpFailed_) return false;
    if (!StartMove(MoveKind::kRewind)) finished_ = true;
    // A seek sets up the link it lands in: part of what the music costs to play.
    cpuWindowMicros_ += Spent();
    return !finished_;
}

bool KT_BGM_DECODER::LoopBack(LoopTarget target) {
    // A return that follows another with nothing kept in between would only lead to a third: the loop point
    // cannot be read back (it ends or fails again at once), and seeking on would spin without output.
    if (returnedIdle_) {
        plat::LogLine(LogPrefix() + "the loop cannot be read back; the music ends");
        return false;
    }
    returnedIdle_ = true;
    holesInARow_ = 0;
    return StartMove(target == LoopTarget::kStreamStart ? MoveKind::kStreamStart : MoveKind::kLoopStart);
}

KT_BGM_DECODER::CallScope::CallScope(KT_BGM_DECODER& decoder, int64_t cpuLimitMicros) : decoder_(decoder) {
    decoder_.callStart_ = decoder_.cpuClock_->Microseconds();
    decoder_.callLimit_ = cpuLimitMicros;
    decoder_.inCall_ = true;
    decoder_.source_->cut = false;
}

KT_BGM_DECODER::CallScope::~CallScope() {
    decoder_.inCall_ = false;
}

void KT_BGM_DECODER::Decode(int64_t cpuLimitMicros) {
    if (!IsOpen()) return;
    const int64_t s = loopStart_ >= 0 ? loopStart_ : 0;
    const size_t frameBytes = static_cast<size_t>(channels_) * 2;
    const CallScope call(*this, cpuLimitMicros);
    int passes = 0, moveSteps = 0;
    while (passes < kMaxPasses && !finished_) {
        std::this_thread::yield();
        if (pending_.size() * sizeof(int16_t) >= kDecodeAhead) break;
        // A refused read stops the call even on a clock that went back since.
        if (OutOfTime(true) || source_->cut) break;
        if (move_.kind != MoveKind::kNone) {
            if (moveSteps++ >= kMaxMoveSteps) break;
            const MoveKind kind = move_.kind;
            const Step step = StepMove();
            if (step == Step::kDone) move_ = {};
            if (step == Step::kFailed) MoveFailed(kind);
            continue;
        }
        ++passes;
        const KT_BGM_LINK& link = *links_[link_];
        int64_t p = link.countsFrames ? linkFrame_ : ov_pcm_tell(Current());
        if (p >= 0) p = p > INT64_MAX - link.firstFrame ? INT64_MAX : link.firstFrame + p;
        int section = 0;
        const long n = ov_read(Current(), reinterpret_cast<char*>(readBuffer_.data()),
                               static_cast<int>(readBytes_), 0, 2, 1, &section);
        ++reads_;
        if (n <= 0 && source_->cut) continue;  // not the end: the read goes on at the next call
        if (SetUpFailed(n)) continue;
        if (n <= 0 && link.source.gate.Refused()) {
            // A later link's setup header was refused: the source reads as failed from here on, so no
            // loop return could decode anything either.
            LogRefusal(link.source.gate.Why(), "the music ends there");
            finished_ = true;
            continue;
        }
        if (n == 0 && link_ + 1 < links_.size()) {
            // The link has ended and the chain goes on with the next, from its first page, as a chain is
            // read through. One of another layout is taken for the end, as below.
            if (!PlaysAsOpened(ov_info(&links_[link_ + 1]->vf, -1))) {
                if (!loop_ || !LoopBack(LoopTarget::kStreamStart)) finished_ = true;
            } else if (!StartMove(MoveKind::kNextLink, link_ + 1)) {
                MoveFailed(MoveKind::kNextLink);
            }
            continue;
        }
        if (n > 0 && !PlaysAsOpened(ov_info(Current(), -1))) {
            // A chained stream whose next part has another layout: treat it as the end.
            if (!loop_ || !LoopBack(LoopTarget::kStreamStart)) finished_ = true;
            continue;
        }
        // libvorbisfile has skipped what the hole lost and reads on after it; a stream that is nothing but
        // holes still ends (each one is a read of this call, so the call's work stays bounded). A hole
        // before anything is kept after a loop return means the loop point lies in the damage: what follows
        // the hole is later music, so that return has failed like a read error. Except, read from a link's
        // first byte, a hole before its first audio packet where the whole-file pass found the page numbers
        // jumping from the headers' to the audio's with nothing damaged between: a page tool's cut keeps
        // the numbers of the pages it left out, and no music lies before it.
        const bool beforeAudio =
            n == OV_HOLE && fromLinkStart_ && link.jumpBeforeAudio && LastDecodedPacket() == -1;
        if (n == OV_HOLE && (!returnedIdle_ || beforeAudio) && ++holesInARow_ < kMaxHolesInARow) continue;
        if (n < 0) {
            if (!loop_ || !LoopBack(LoopTarget::kLoopStart)) finished_ = true;
            continue;
        }
        if (n == 0) {
            if (!loop_ || !LoopBack(LoopTarget::kStreamStart)) finished_ = true;
            continue;
        }
        size_t frames = static_cast<size_t>(n) / frameBytes;
        linkFrame_ += static_cast<int64_t>(frames);
        fromLinkStart_ = false;
        const bool windowEnd =
            loopLength_ != kNoTag && p >= 0 && p + static_cast<int64_t>(frames) >= s + loopLength_;
        if (windowEnd) {
            const int64_t keep = std::clamp<int64_t>(s + loopLength_ - p, 0, static_cast<int64_t>(frames));
            frames = static_cast<size_t>(keep);
        }
        holesInARow_ = 0;
        if (frames > 0) returnedIdle_ = false;
        // The end of the window is a return like the others: a well-formed window always keeps something
        // between two of them.
        if (windowEnd && !LoopBack(LoopTarget::kLoopStart)) finished_ = true;
        // The read size already keeps the block within the bound; the cap only guards against rounding.
        converter_->Convert(
            std::span<const int16_t>(readBuffer_.data(), frames * static_cast<size_t>(channels_)), pending_,
            kMaxPendingBytes / sizeof(int16_t));
    }
    cpuWindowMicros_ += Spent();
    StageFromPending();
}

void KT_BGM_DECODER::StageFromPending() {
    constexpr size_t kHalfSamples = kHalfBytes / sizeof(int16_t);
    if (pending_.size() >= kHalfSamples) {
        std::memcpy(staged_.data(), pending_.data(), kHalfBytes);
        pending_.erase(pending_.begin(), pending_.begin() + kHalfSamples);
        ++stagedCount_;
        CountStaged();
    } else if (finished_) {
        // The end: the last partial block once, padded with silence; silence after it.
        staged_.fill(0);
        if (!pending_.empty())
            std::memcpy(staged_.data(), pending_.data(), pending_.size() * sizeof(int16_t));
        pending_.clear();
        tailStaged_ = true;
        ++stagedCount_;
    }
}

void KT_BGM_DECODER::CountStaged() {
    windowFrames_ += static_cast<int64_t>(kHalfBytes / plat::kAudioBytesPerFrame);
    if (windowFrames_ < kCpuWindowFrames) return;
    windowFrames_ = 0;
    cpuWindowMicros_ = 0;
    firstWindow_ = false;
}
