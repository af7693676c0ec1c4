#include "platform/audio/wave_builder.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <climits>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/sample_rate_limits.h"
#include "platform/audio/wave.h"
#include "platform/system/log.h"

namespace plat {

namespace {

// Silence fed after a stretch's last frame, in input frames per started 44.1 kHz of input rate, on top of
// the resampler's own delay: enough for the filter (32 taps at its default) to pass the last frames on.
constexpr int64_t kTailFramesPerRateStep = 32;

}  // namespace

WaveBuilder::WaveBuilder(std::string label, size_t inputBytes)
    : label_(std::move(label)), cap_(Wave::MaxFramesFor(inputBytes)) {}

bool WaveBuilder::Begin(int channels, long rate, AVSampleFormat format, const AVChannelLayout* layout) {
    End();
    if (channels < 1 || channels > kMaxChannels) return Stop("more than eight channels");
    if (rate < kMinSampleRate || rate > kMaxSampleRate)
        return Stop("sample rate of " + std::to_string(rate) + " Hz, outside the " +
                    std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) +
                    " Hz this player plays");
    channels_ = channels;
    rate_ = rate;
    format_ = format;
    if (!SetUpResampler(layout)) {
        resampler_.reset();
        return Stop("channel layout or sample format not convertible");
    }
    return true;
}

bool WaveBuilder::Matches(int channels, long rate, AVSampleFormat format) const {
    return resampler_ != nullptr && channels == channels_ && rate == rate_ && format == format_;
}

bool WaveBuilder::SetUpResampler(const AVChannelLayout* layout) {
    AVChannelLayout in{};
    if (layout == nullptr || layout->order == AV_CHANNEL_ORDER_UNSPEC || layout->nb_channels != channels_ ||
        av_channel_layout_check(layout) == 0)
        av_channel_layout_default(&in, channels_);
    else if (av_channel_layout_copy(&in, layout) < 0)
        return false;
    AVChannelLayout out{};
    av_channel_layout_default(&out, 2);
    SwrContext* raw = nullptr;
    bool ok = swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_S16, kAudioRate, &in, format_,
                                  static_cast<int>(rate_), 0, nullptr) == 0;
    resampler_.reset(raw);
    if (ok && channels_ == 1) {
        // One channel plays at full level on both sides (not the -3 dB of a centre speaker).
        const double matrix[2] = {1.0, 1.0};
        ok = swr_set_matrix(resampler_.get(), matrix, 1) == 0;
    }
    ok = ok && swr_init(resampler_.get()) == 0;
    const bool named =
        in.order != AV_CHANNEL_ORDER_UNSPEC && layout != nullptr && layout->order != AV_CHANNEL_ORDER_UNSPEC;
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    // A layout swresample cannot mix (custom orders): take the channels in the usual order.
    if (!ok && named) return SetUpResampler(nullptr);
    return ok;
}

uint64_t WaveBuilder::Expected(uint64_t inputFrames) const {
    if (inputFrames == 0 || rate_ <= 0) return 0;
    const auto rate = static_cast<uint64_t>(rate_);
    return std::max<uint64_t>(1, (inputFrames * kAudioRate + rate / 2) / rate);
}

bool WaveBuilder::Add(const uint8_t* const* planes, int frames) {
    if (!resampler_) return false;
    if (frames <= 0) return true;
    auto take = static_cast<uint64_t>(frames);
    const uint64_t room = cap_ - std::min(cap_, stretchStart_);
    const bool overflows = Expected(stretchIn_ + take) > room;
    if (overflows) {
        // Only the input that fills the bound is converted: the fewest frames whose output reaches it.
        const auto rate = static_cast<uint64_t>(rate_);
        const uint64_t need = (room * rate + kAudioRate - 1) / kAudioRate;
        take = need > stretchIn_ ? std::min(need - stretchIn_, take) : 0;
    }
    if (take > 0 && !Convert(planes, static_cast<int>(take))) return false;
    stretchIn_ += take;
    if (!overflows) return true;
    End();
    Cut(cap_ >= Wave::kMaxFrames ? "longer than the longest kept sound"
                                 : "longer than its size can plausibly hold");
    return false;
}

bool WaveBuilder::Convert(const uint8_t* const* planes, int frames) {
    const int want = std::max(swr_get_out_samples(resampler_.get(), frames), 0);
    const size_t old = samples_.size();
    samples_.resize(old + static_cast<size_t>(want) * 2);
    auto* out = reinterpret_cast<uint8_t*>(samples_.data() + old);
    const int got = swr_convert(resampler_.get(), &out, want, const_cast<const uint8_t**>(planes), frames);
    samples_.resize(old + static_cast<size_t>(std::max(got, 0)) * 2);
    if (got < 0) {
        // The stretch ends with what came out; nothing more is converted.
        Stop("conversion to the mixer's format failed");
        resampler_.reset();
        stretchStart_ = samples_.size() / 2;
        stretchIn_ = 0;
        return false;
    }
    return true;
}

void WaveBuilder::End() {
    if (!resampler_) return;
    const uint64_t length = std::min(cap_, stretchStart_ + Expected(stretchIn_));
    if (stretchIn_ > 0) {
        // The resampler holds the last frames back until it sees what follows them; for a sound of a few
        // frames that is all of it. Silence after the end pushes them out; what it adds is cut off below.
        const int64_t steps = (static_cast<int64_t>(rate_) + kAudioRate - 1) / kAudioRate;
        const int64_t tail = swr_get_delay(resampler_.get(), rate_) + kTailFramesPerRateStep * (steps + 1);
        const int tailFrames = static_cast<int>(std::clamp<int64_t>(tail, 0, 1 << 16));
        std::vector<uint8_t> silence(static_cast<size_t>(
            std::max(av_samples_get_buffer_size(nullptr, channels_, tailFrames, format_, 1), 0)));
        uint8_t* planes[kMaxChannels] = {};
        bool going = true;
        if (!silence.empty() &&
            av_samples_fill_arrays(planes, nullptr, silence.data(), channels_, tailFrames, format_, 1) >= 0) {
            av_samples_set_silence(planes, 0, tailFrames, channels_, format_);
            going = Convert(planes, tailFrames);
        }
        // Whatever the resampler still holds.
        for (int round = 0; going && round < 4 && samples_.size() / 2 < length; ++round) {
            const size_t before = samples_.size();
            going = Convert(nullptr, 0) && samples_.size() != before;
        }
        if (!resampler_) {
            // Conversion failed: the stretch ends with what came out, never past its length.
            samples_.resize(std::min<size_t>(samples_.size(), static_cast<size_t>(length) * 2));
            stretchStart_ = samples_.size() / 2;
            return;
        }
    }
    // Exactly the stretch's length: a frame the filter did not give back is silence.
    samples_.resize(static_cast<size_t>(length) * 2);
    resampler_.reset();
    stretchStart_ = length;
    stretchIn_ = 0;
}

bool WaveBuilder::Stop(const std::string& why) {
    if (samples_.empty())
        why_ = why;
    else
        LogLine("audio: " + label_ + ": " + why + ", rest ignored");
    return false;
}

void WaveBuilder::Cut(const std::string& why) {
    if (samples_.empty()) {
        why_ = why;
        return;
    }
    LogLine("audio: " + label_ + ": " + why + ", cut");
}

std::vector<int16_t> WaveBuilder::TakeSamples() {
    End();
    return std::move(samples_);
}

}  // namespace plat
