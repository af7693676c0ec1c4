#pragma once
// Decoded sound: 44,100 Hz interleaved stereo 16-bit PCM, made from the bytes of a sound file in memory.
// The format is found from the data: RIFF WAVE (PCM 8/16-bit, mono/stereo, any rate), Ogg Vorbis, MP3.
// Anything else, and corrupt or truncated data, gives an empty wave and a log line; never a crash.
// A decoded sound is at most ten minutes long, and never longer than its input would play at 8 kHz.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat {

class Wave {
public:
    enum class Format { None, Wav, OggVorbis, Mp3 };

    Wave() = default;

    /// Decodes `size` bytes (not kept). Output is resampled to 44.1 kHz and mixed to stereo.
    static Wave FromMemory(const void* data, size_t size);
    /// Only the RIFF WAVE parser (bounded: every chunk size is checked against the bytes present).
    static Wave FromWav(const void* data, size_t size);
    static Wave FromOggVorbis(const void* data, size_t size);
    static Wave FromMp3(const void* data, size_t size);
    /// A wave from ready 44.1 kHz interleaved stereo samples.
    static Wave FromStereoSamples(std::vector<int16_t> samples);

    bool IsEmpty() const { return samples_.empty(); }
    /// Number of stereo frames.
    size_t Frames() const { return samples_.size() / 2; }
    /// Interleaved L, R samples, 2 * Frames() of them.
    std::span<const int16_t> Samples() const { return samples_; }
    /// The format the bytes were recognised as (None when unknown or undecodable).
    Format SourceFormat() const { return format_; }
    /// Why the wave is empty, when it is (for logs and tests).
    const std::string& Error() const { return error_; }

    /// Longest wave kept: ten minutes. Longer input is cut there (with a log line).
    static constexpr size_t kMaxFrames = size_t(44100) * 600;

private:
    static Wave Failed(Format format, std::string why);

    std::vector<int16_t> samples_;
    Format format_ = Format::None;
    std::string error_;
};

/// Converts interleaved 16-bit PCM of `channels` channels at `rate` Hz into 44.1 kHz interleaved stereo:
/// one channel is copied to both sides, more than two are folded down (Vorbis channel order), other rates
/// are resampled linearly. Appends to `out`. `channels` 1..8 and `rate` 1..768000, else nothing is added.
void ConvertToDeviceFormat(std::span<const int16_t> in, int channels, long rate, std::vector<int16_t>& out);

/// Streaming form of ConvertToDeviceFormat for a decoder that delivers blocks: keeps the resampling phase
/// and the last frame between calls, so consecutive blocks join without clicks.
class PcmConverter {
public:
    PcmConverter(int channels, long rate);
    bool IsValid() const { return valid_; }
    void Reset();
    /// Converts whole frames of `in` (a trailing partial frame is ignored) and appends to `out`, which
    /// never grows past `maxOutSamples` (the rest of the block is dropped).
    void Convert(std::span<const int16_t> in, std::vector<int16_t>& out, size_t maxOutSamples = SIZE_MAX);

private:
    int channels_;
    long rate_;
    bool valid_;
    double phase_ = 0.0;  // position of the next output frame, in input frames after `prev_`
    bool havePrev_ = false;
    int16_t prevL_ = 0, prevR_ = 0;
};

}  // namespace plat
