#pragma once
// Collects one decoded sound effect in the mixer's format (44,100 Hz interleaved stereo 16-bit) with the
// bounds every effect decoder keeps: at most ten minutes, and no more than the input's size can plausibly
// hold. swresample converts; each stretch of frames in one format comes out exactly as long as its input
// frames last at 44.1 kHz (rounded, at least one frame), however few they are. It brings in FFmpeg's headers,
// so in src/ only the platform layer includes it (scripts/check-includes.sh).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/av_handles.h"

namespace plat {

class WaveBuilder {
public:
    /// `label` names the file in log lines; `inputBytes`, the size of the file, bounds the output.
    WaveBuilder(std::string label, size_t inputBytes);

    /// Starts a stretch of frames in one format (`layout` may be null or unspecified: the usual order for
    /// `channels`), ending the one before (see End). False, with Stop's reason or line, for a format the
    /// player does not play.
    bool Begin(int channels, long rate, AVSampleFormat format, const AVChannelLayout* layout);
    /// Whether a stretch is open in this format.
    bool Matches(int channels, long rate, AVSampleFormat format) const;
    bool InStretch() const { return resampler_ != nullptr; }

    /// Converts `frames` frames laid out as FFmpeg lays out `format` (one plane per channel when planar).
    /// False when decoding should stop: frames past the bound were dropped (with a line), or conversion
    /// failed.
    bool Add(const uint8_t* const* planes, int frames);
    /// Ends the stretch: the resampler's delayed frames come out, and the stretch is cut to its length.
    void End();

    /// Decoding stops early: the reason of an empty wave, or a "rest ignored" line. Always false.
    bool Stop(const std::string& why);
    /// The sound is cut short: the reason of an empty wave, or a "cut" line.
    void Cut(const std::string& why);

    bool Empty() const { return samples_.empty(); }
    /// Why nothing was kept, when a reason was given.
    const std::string& Why() const { return why_; }
    std::vector<int16_t> TakeSamples();

private:
    bool SetUpResampler(const AVChannelLayout* layout);
    bool Convert(const uint8_t* const* planes, int frames);
    // Output frames that `inputFrames` of the open stretch make.
    uint64_t Expected(uint64_t inputFrames) const;

    std::string label_;
    uint64_t cap_ = 0;
    std::vector<int16_t> samples_;
    std::string why_;
    std::unique_ptr<SwrContext, av::SwrFree> resampler_;
    int channels_ = 0;
    long rate_ = 0;
    AVSampleFormat format_ = AV_SAMPLE_FMT_NONE;
    uint64_t stretchStart_ = 0;  // output frames before the open stretch
    uint64_t stretchIn_ = 0;     // input frames of the open stretch converted so far
};

}  // namespace plat
