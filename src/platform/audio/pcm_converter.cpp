#include "platform/audio/pcm_converter.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/sample_rate_limits.h"

namespace plat {

namespace {

int16_t Sat16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767));
}

// Left/right weights (in 1/256) of each channel when folding 3..8 Vorbis-ordered channels down to stereo.
// Vorbis order: 3 L C R; 4 FL FR RL RR; 5 FL C FR RL RR; 6 + LFE; 7 FL C FR SL SR RC LFE; 8 FL C FR SL SR
// RL RR LFE. Centre and rear centre go half to each side; LFE is dropped.
struct Fold {
    int left[kMaxChannels];
    int right[kMaxChannels];
};
const Fold& FoldFor(int channels) {
    static const Fold folds[] = {
        {{256, 181, 0}, {0, 181, 256}},
        {{256, 0, 181, 0}, {0, 256, 0, 181}},
        {{256, 181, 0, 181, 0}, {0, 181, 256, 0, 181}},
        {{256, 181, 0, 181, 0, 0}, {0, 181, 256, 0, 181, 0}},
        {{256, 181, 0, 181, 0, 128, 0}, {0, 181, 256, 0, 181, 128, 0}},
        {{256, 181, 0, 181, 0, 181, 0, 0}, {0, 181, 256, 0, 181, 0, 181, 0}},
    };
    return folds[channels - 3];
}

void StereoFrame(const int16_t* frame, int channels, int16_t& l, int16_t& r) {
    if (channels == 1) {
        l = r = frame[0];
    } else if (channels == 2) {
        l = frame[0];
        r = frame[1];
    } else {
        const Fold& fold = FoldFor(channels);
        int32_t sl = 0, sr = 0;
        for (int c = 0; c < channels; ++c) {
            sl += frame[c] * fold.left[c];
            sr += frame[c] * fold.right[c];
        }
        // Normalise so a full-scale signal on every channel stays in range.
        int32_t wl = 0, wr = 0;
        for (int c = 0; c < channels; ++c) {
            wl += fold.left[c];
            wr += fold.right[c];
        }
        l = Sat16(sl / std::max(wl, 256));
        r = Sat16(sr / std::max(wr, 256));
    }
}

}  // namespace

PcmConverter::PcmConverter(int channels, long rate)
    : channels_(channels),
      rate_(rate),
      valid_(channels >= 1 && channels <= kMaxChannels && rate >= 1 && rate <= kMaxSampleRate) {}

void PcmConverter::Reset() {
    phase_ = 0.0;
    havePrev_ = false;
    prevL_ = prevR_ = 0;
}

void PcmConverter::Convert(std::span<const int16_t> in, std::vector<int16_t>& out, size_t maxOutSamples) {
    if (!valid_ || out.size() >= maxOutSamples) return;
    const size_t n = in.size() / static_cast<size_t>(channels_);
    if (n == 0) return;
    auto frameAt = [&](size_t i, int16_t& l, int16_t& r) {
        StereoFrame(in.data() + i * static_cast<size_t>(channels_), channels_, l, r);
    };
    if (rate_ == kAudioRate) {
        out.reserve(std::min(out.size() + n * 2, maxOutSamples));
        for (size_t i = 0; i < n && out.size() + 2 <= maxOutSamples; ++i) {
            int16_t l, r;
            frameAt(i, l, r);
            out.push_back(l);
            out.push_back(r);
        }
        return;
    }
    // Linear interpolation. phase_ is the position of the next output frame measured from the first frame
    // of this block; -1 <= phase_ < 0 lies between the previous block's last frame and this block's first.
    const double step = static_cast<double>(rate_) / kAudioRate;
    double pos = havePrev_ ? phase_ : std::max(phase_, 0.0);
    while (pos <= static_cast<double>(n - 1) && out.size() + 2 <= maxOutSamples) {
        const double fl = std::floor(pos);
        const long i = static_cast<long>(fl);
        const double frac = pos - fl;
        int16_t al, ar, bl, br;
        if (i < 0) {
            al = prevL_;
            ar = prevR_;
        } else {
            frameAt(static_cast<size_t>(i), al, ar);
        }
        frameAt(static_cast<size_t>(i + 1 < 0 ? 0 : i + 1 > long(n - 1) ? long(n - 1) : i + 1), bl, br);
        out.push_back(Sat16(static_cast<int32_t>(std::lround(al + (bl - al) * frac))));
        out.push_back(Sat16(static_cast<int32_t>(std::lround(ar + (br - ar) * frac))));
        pos += step;
    }
    phase_ = pos - static_cast<double>(n);
    frameAt(n - 1, prevL_, prevR_);
    havePrev_ = true;
}

void ConvertToDeviceFormat(std::span<const int16_t> in, int channels, long rate, std::vector<int16_t>& out) {
    PcmConverter converter(channels, rate);
    converter.Convert(in, out);
}

}  // namespace plat
