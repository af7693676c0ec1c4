#pragma once
// A sound-effect voice: plays one decoded Wave into a mixer, from the start, once or looping, at a linear
// volume. Several voices play at once and are summed (and clipped) by the mixer.

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/wave.h"

namespace plat {

class SoundVoice final : public MixerInput {
public:
    /// The wave is shared, not copied; an empty wave gives a voice that plays silence.
    explicit SoundVoice(std::shared_ptr<const Wave> wave, Mixer& mixer = MainMixer());
    explicit SoundVoice(Wave wave, Mixer& mixer = MainMixer());
    ~SoundVoice() override;

    /// Starts from the first frame (also when already playing).
    void Play();
    /// Stops at once (no fade); the next Play starts from the beginning.
    void Stop();
    /// Looping voices start again at the first frame when they reach the end. May change while playing.
    void SetLoop(bool loop);
    /// Linear gain: 0 silent, 1 as decoded. Clamped to 0..1; NaN counts as 0.
    void SetVolume(double volume);

    bool IsPlaying() const;
    bool IsLooping() const;
    double Volume() const;
    /// Frame the voice will play next.
    size_t PositionFrames() const;
    const Wave& GetWave() const { return *wave_; }

    void MixInto(int32_t* accum, size_t frames) override;

private:
    std::shared_ptr<const Wave> wave_;
    mutable std::mutex mutex_;
    size_t position_ = 0;
    bool playing_ = false;
    bool loop_ = false;
    float volume_ = 1.0f;
};

}  // namespace plat
