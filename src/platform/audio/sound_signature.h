#pragma once
// Which container a sound effect's bytes are in, and where it starts, from the bytes alone (never a file
// name, never FFmpeg's general probing). The leading ID3v2 tags are skipped first, as FFmpeg does before
// any demuxer; then a container is known by its signature (WAVE, Wave64, Ogg, an ISO/QuickTime box), and
// data with none is sound only when it holds a run of MPEG audio or ADTS frames. Anything else is not a
// sound file: forcing a demuxer onto it would play whatever false frame syncs it happens to hold.

#include <cstddef>
#include <cstdint>
#include <span>

namespace plat {

enum class SoundContainer {
    None,       // not a sound file
    Wave,       // RIFF, RF64 or RIFX WAVE
    Wave64,     // Sony Wave64
    Ogg,        // an Ogg stream
    IsoMedia,   // MP4, M4A or QuickTime
    MpegAudio,  // MPEG-1/2/2.5 Layer I, II or III frames
    Adts,       // AAC in ADTS frames
};

struct SoundSignature {
    SoundContainer container = SoundContainer::None;
    /// Byte offset where the container or the first audio frame begins; what is before it (tags, junk) is
    /// never handed to a demuxer.
    size_t start = 0;
    /// MPEG audio or ADTS: the first frames hold what real encoders write
    /// (platform/audio/audio_frame_checks.h). When they do not, the frame run may be program bytes after
    /// all, and frames the decoder finds damaged make the whole data no sound.
    bool encoderFrames = true;
};

/// Frames in a row, each header where the previous frame's length puts it, that make data without a
/// container signature MPEG audio or ADTS. Each frame past the first multiplies the chance that random bytes
/// pass by less than 1 in 100,000 (a sync byte, matching version, layer, rate and mode fields and a usable
/// bitrate exactly where the last frame ends). Code is not random: its "ff ff" of negative offsets makes a
/// valid Layer I header, and among the 90,000 programs, libraries and data files of a desktop system four
/// frames still let one library through where five let none. Five MPEG-1 Layer III frames are 0.13 s of
/// sound; a short effect of fewer still plays when its frames run unbroken from its first byte (past any
/// tags and zero padding) to its end, as a real file does, and hold what an encoder writes.
inline constexpr int kSoundFrameRun = 5;

/// How far past the tags a frame run is looked for. Junk in front of real effects (a damaged tag, padding,
/// a tool's header) is a few kilobytes; 64 KiB is also about how far FFmpeg's MP3 reader resynchronises,
/// and bounds the work spent refusing a large file that is no sound.
inline constexpr size_t kMaxSoundJunkBytes = size_t(64) << 10;

/// Bytes in an ID3v2 tag's header: "ID3", the version, the flags and the body's 28-bit size in 7-bit bytes.
inline constexpr size_t kId3v2HeaderBytes = 10;

/// The size of the whole ID3v2 tag (header, body and the optional footer) that `header` begins; 0 when it
/// begins none (no "ID3", a version byte of 0xFF or a size byte with its high bit set).
uint64_t Id3v2TagBytes(std::span<const uint8_t, kId3v2HeaderBytes> header);

/// The ID3v2 tags in front of a sound, effect or music, read one after another: a tagger writes one (two
/// where tools disagree), so past kMaxLeadingTags the bytes are taken for the sound's own, or junk.
class LeadingId3v2Tags {
public:
    static constexpr int kMaxLeadingTags = 16;

    /// Given the kId3v2HeaderBytes bytes where the next tag would begin, that tag's whole size; 0 when they
    /// begin none, or kMaxLeadingTags tags have been taken.
    uint64_t Next(std::span<const uint8_t, kId3v2HeaderBytes> header) {
        if (taken_ == kMaxLeadingTags) return 0;
        const uint64_t size = Id3v2TagBytes(header);
        if (size != 0) ++taken_;
        return size;
    }

private:
    int taken_ = 0;
};

/// The container of `data` and where it starts; `SoundContainer::None` when it is not a sound file.
SoundSignature FindSoundSignature(std::span<const uint8_t> data);

/// The FFmpeg demuxer that reads `container` (nullptr for None).
const char* DemuxerOf(SoundContainer container);

}  // namespace plat
