#pragma once
// Conversion of decoded 16-bit PCM blocks into the mixer's format (44,100 Hz interleaved stereo) for the
// music streamer, which decodes in blocks and must join them without clicks.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace plat {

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
