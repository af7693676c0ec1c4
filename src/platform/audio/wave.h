#pragma once
// Decoded sound effect: 44,100 Hz interleaved stereo 16-bit PCM, made from the bytes of a sound file in
// memory. The format is found from the data, never from a file name: WAVE (RIFF, RF64 or RIFX; any PCM or
// float sample size, MS or IMA ADPCM, mu-law, A-law; RIFX in PCM, float, mu-law or A-law only), MP3 (with or
// without an ID3 tag), AAC (ADTS or MP4/M4A) and Ogg Vorbis (every part of a chained file, each as long as
// its granule positions say), behind up to 16 ID3v2 tags. The container is named from the data's
// signature (platform/audio/sound_signature.h); data without one plays only when it holds a run of MPEG audio
// or ADTS frames (a short one, or one whose frames FFmpeg finds damaged, only when its frames hold what an
// encoder writes: platform/audio/audio_frame_checks.h). A stream whose rate or channels change (files joined
// end to end) plays every stretch, each converted on its own. Any rate from 4,000 Hz up is resampled and more
// than two channels are mixed down to stereo; the wave is as long as the decoded frames last at their own
// rate (to the nearest frame; a sound of one frame keeps one). A sound declaring a lower rate is refused
// whole. Anything else, and corrupt or truncated data, gives an empty wave and a log line naming the file;
// never a crash. So does a file that asks a library to build far more than it holds: a Vorbis setup header
// beyond what encoders write (platform/audio/vorbis_setup_check.h), an MP4 whose sample tables claim more
// samples than its bytes (platform/audio/iso_sample_tables.h). Only the audio stream that plays is read, and
// the file can never make the decoder open another. Bounds: a decoded sound is at most ten minutes long and
// never longer than its input size could plausibly hold; the decoding work is capped in proportion to the
// input. The libraries never run in the caller's process: the bytes are decoded by the worker program
// tessaroon-decode under limits of memory and processor time (platform/audio/worker/decode_worker.h), so a
// file that makes a library crash, hang or grow costs one silent effect with one log line, never the player.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/sample_rate_limits.h"

namespace plat {

class Wave {
public:
    enum class Format { None, Wav, OggVorbis, Mp3, Aac };

    Wave() = default;

    /// Decodes `size` bytes (not kept) in the process-wide decode worker (SharedDecodeWorker). `name` (the
    /// file's name, may be empty) only labels the log lines. Blocks the calling thread until the worker
    /// answers or is ended by its limits.
    static Wave FromMemory(const void* data, size_t size, std::string_view name = {});
    /// A wave from ready 44.1 kHz interleaved stereo samples.
    static Wave FromStereoSamples(std::vector<int16_t> samples);

    bool IsEmpty() const { return samples_.empty(); }
    /// Number of stereo frames.
    size_t Frames() const { return samples_.size() / 2; }
    /// Interleaved L, R samples, 2 * Frames() of them.
    std::span<const int16_t> Samples() const { return samples_; }
    /// The container the bytes were recognised as (None when unknown).
    Format SourceFormat() const { return format_; }
    /// Why the wave is empty, when it is (for logs and tests).
    const std::string& Error() const { return error_; }

    /// Longest wave kept: ten minutes. Longer input is cut there (with a log line; a sound of exactly ten
    /// minutes plays whole without one).
    static constexpr size_t kMaxFrames = size_t(44100) * 600;
    /// Processor time one decode may use, on top of the work caps: a decode still going after it is cut
    /// there with a log line, and a worker stuck inside a library past it is ended (DecodeLimits).
    static constexpr int64_t kMaxDecodeMicros = 5'000'000;
    /// Most output frames one input byte may account for (about a 1.4 kbit/s stream); a 4 KiB allowance is
    /// added for the smallest files.
    static constexpr uint64_t kMaxFramesPerInputByte = 256;
    /// Most frames a decode of `inputBytes` bytes may give: kMaxFramesPerInputByte a byte with the 4 KiB
    /// allowance, and never more than kMaxFrames.
    static constexpr uint64_t MaxFramesFor(uint64_t inputBytes) {
        return inputBytes >= kMaxFrames
                   ? kMaxFrames
                   : std::min<uint64_t>((inputBytes + 4096) * kMaxFramesPerInputByte, kMaxFrames);
    }

private:
    friend class WaveDecoder;
    friend class DecodeWorker;

    std::vector<int16_t> samples_;
    Format format_ = Format::None;
    std::string error_;
};

}  // namespace plat
