/*
 * Keeps a locked list of raw input pointers; Render sums them into a 32-bit scratch buffer and
 * clips the result to 16-bit output, counting rendered frames, frames with sound and the peak
 * sample. Inputs add and remove themselves through Attach and Detach. Render holds the same lock
 * while it calls MixInto, so Remove blocks until a running pull ends.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cstdlib>

namespace plat {

MixerInput::~MixerInput() {
    // Idempotent, so an input that its derived destructor already detached skips the lock here.
    Detach();
}

void MixerInput::Attach() {
    if (attached_) return;
    mixer_.Add(this);
    attached_ = true;
}

void MixerInput::Detach() {
    if (!attached_) return;
    mixer_.Remove(this);
    attached_ = false;
}

Mixer::~Mixer() = default;

void Mixer::Add(MixerInput* input) {
    std::lock_guard lock(mutex_);
    inputs_.push_back(input);
}

void Mixer::Remove(MixerInput* input) {
    std::lock_guard lock(mutex_);
    inputs_.erase(std::remove(inputs_.begin(), inputs_.end(), input), inputs_.end());
}

void Mixer::Render(int16_t* out, size_t frames) {
    if (out == nullptr || frames == 0) return;
    std::lock_guard lock(mutex_);
    const size_t samples = frames * kAudioChannels;
    // Sums in 32 bits so inputs add up without overflow before the clamp: two voices at 30000 give
    // 60000, which is written as 32767.
    accum_.assign(samples, 0);
    for (MixerInput* input : inputs_) input->MixInto(accum_.data(), frames);

    for (size_t f = 0; f < frames; ++f) {
        bool audible = false;
        for (int c = 0; c < kAudioChannels; ++c) {
            const int32_t v = std::clamp<int32_t>(accum_[f * kAudioChannels + c], -32768, 32767);
            out[f * kAudioChannels + c] = static_cast<int16_t>(v);
            if (v != 0) {
                audible = true;
                // Measured after clipping, so the peak never exceeds 32768.
                peak_ = std::max(peak_, std::abs(v));
            }
        }
        if (audible) ++nonSilent_;
    }
    rendered_ += frames;
}

uint64_t Mixer::RenderedFrames() const {
    std::lock_guard lock(mutex_);
    return rendered_;
}

uint64_t Mixer::NonSilentFrames() const {
    std::lock_guard lock(mutex_);
    return nonSilent_;
}

int Mixer::PeakSample() const {
    std::lock_guard lock(mutex_);
    return peak_;
}

size_t Mixer::InputCount() const {
    std::lock_guard lock(mutex_);
    return inputs_.size();
}

Mixer& MainMixer() {
    // Never destroyed: voices and the device held by other static objects may outlive any static mixer.
    static Mixer* const mixer = new Mixer;
    return *mixer;
}

}  // namespace plat
