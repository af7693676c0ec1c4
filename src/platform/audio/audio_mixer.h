#pragma once
// The software mixer behind every sound of the program: sound-effect voices and music stream voices
// register with a mixer, and whoever pulls it (the audio device's callback, or a test) gets the clipped
// sum of all of them as 44,100 Hz interleaved stereo 16-bit frames.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace plat {

inline constexpr int kAudioRate = 44100;
inline constexpr int kAudioChannels = 2;
inline constexpr int kAudioBytesPerFrame = kAudioChannels * 2;

class Mixer;

/// Something that adds sound to the mix. A concrete input calls Attach() at the end of its constructor and
/// Detach() at the start of its destructor, so the pulling thread never sees it half built or half
/// destroyed (both take the mixer lock: a voice may be destroyed while the device pulls).
class MixerInput {
public:
    explicit MixerInput(Mixer& mixer) : mixer_(mixer) {}
    virtual ~MixerInput();
    MixerInput(const MixerInput&) = delete;
    MixerInput& operator=(const MixerInput&) = delete;

    Mixer& GetMixer() const { return mixer_; }

    /// Adds `frames` stereo frames to `accum` (interleaved L, R; full scale is +-32767).
    /// Called on the pulling thread under the mixer lock: must not block for long and must never take the
    /// mixer lock itself.
    virtual void MixInto(int32_t* accum, size_t frames) = 0;

protected:
    void Attach();
    /// Idempotent; returns once no pull is using this input.
    void Detach();

private:
    Mixer& mixer_;
    bool attached_ = false;
};

/// A mixer must outlive the inputs registered with it and the device that pulls it.
class Mixer {
public:
    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;
    ~Mixer();

    /// Renders `frames` frames of interleaved stereo into `out`: every registered input summed, then
    /// clipped to the 16-bit range. Thread-safe; usually called from the audio device's thread.
    void Render(int16_t* out, size_t frames);

    /// Frames rendered so far, and how many of them had a sample other than zero (for tests and
    /// diagnostics: tells whether anything audible reached the output).
    uint64_t RenderedFrames() const;
    uint64_t NonSilentFrames() const;
    /// Largest absolute sample value rendered so far.
    int PeakSample() const;

    size_t InputCount() const;

private:
    friend class MixerInput;
    void Add(MixerInput* input);
    void Remove(MixerInput* input);

    mutable std::mutex mutex_;
    std::vector<MixerInput*> inputs_;
    std::vector<int32_t> accum_;
    uint64_t rendered_ = 0;
    uint64_t nonSilent_ = 0;
    int peak_ = 0;
};

/// The program's one mixer, the one the audio device plays. Voices that are not given a mixer use it.
Mixer& MainMixer();

}  // namespace plat
