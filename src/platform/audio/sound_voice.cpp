/*
 * Plays one shared decoded wave into the mixer's 32-bit accumulator, reading it as interleaved
 * stereo (two samples per frame). Every control call and MixInto take the same mutex, so Play,
 * Stop, SetLoop and SetVolume can run on any thread while the mixer pulls frames. The constructors
 * attach the voice to the mixer once its fields are set, and the destructor detaches it.
 */
#include "platform/audio/sound_voice.h"

#include <algorithm>
#include <cmath>

namespace plat {

// A null wave becomes an empty one, so wave_ is never null and the other methods dereference it
// without checking.
SoundVoice::SoundVoice(std::shared_ptr<const Wave> wave, Mixer& mixer)
    : MixerInput(mixer), wave_(wave ? std::move(wave) : std::make_shared<const Wave>()) {
    Attach();
}

SoundVoice::SoundVoice(Wave wave, Mixer& mixer)
    : SoundVoice(std::make_shared<const Wave>(std::move(wave)), mixer) {}

SoundVoice::~SoundVoice() {
    Detach();
}

void SoundVoice::Play() {
    std::lock_guard lock(mutex_);
    position_ = 0;
    // An empty wave never starts, so MixInto never plays from zero frames.
    playing_ = !wave_->IsEmpty();
}

void SoundVoice::Stop() {
    std::lock_guard lock(mutex_);
    playing_ = false;
    position_ = 0;
}

void SoundVoice::SetLoop(bool loop) {
    std::lock_guard lock(mutex_);
    loop_ = loop;
}

void SoundVoice::SetVolume(double volume) {
    float v = 0.0f;
    if (volume > 0.0) v = volume >= 1.0 ? 1.0f : static_cast<float>(volume);  // NaN fails both tests
    std::lock_guard lock(mutex_);
    volume_ = v;
}

bool SoundVoice::IsPlaying() const {
    std::lock_guard lock(mutex_);
    return playing_;
}

bool SoundVoice::IsLooping() const {
    std::lock_guard lock(mutex_);
    return loop_;
}

double SoundVoice::Volume() const {
    std::lock_guard lock(mutex_);
    return volume_;
}

size_t SoundVoice::PositionFrames() const {
    std::lock_guard lock(mutex_);
    return position_;
}

void SoundVoice::MixInto(int32_t* accum, size_t frames) {
    std::lock_guard lock(mutex_);
    if (!playing_) return;
    const auto samples = wave_->Samples();
    const size_t total = wave_->Frames();
    // Gain in 1/65536 steps keeps the inner loop integer.
    const int32_t gain = static_cast<int32_t>(std::lround(volume_ * 65536.0f));
    size_t done = 0;
    while (done < frames && playing_) {
        if (position_ >= total) {
            // The total > 0 test keeps a looping empty wave from wrapping forever without
            // advancing.
            if (loop_ && total > 0) {
                position_ = 0;
            } else {
                playing_ = false;
                position_ = 0;
                break;
            }
        }
        const size_t n = std::min(frames - done, total - position_);
        const int16_t* src = samples.data() + position_ * 2;
        int32_t* dst = accum + done * 2;
        for (size_t i = 0; i < n * 2; ++i) dst[i] += (src[i] * gain) >> 16;
        position_ += n;
        done += n;
    }
}

}  // namespace plat
