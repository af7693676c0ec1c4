#pragma once
// A streaming voice shaped like a DirectSound secondary buffer for music: a 16 KB ring (4,096 frames of
// 44.1 kHz stereo 16-bit) in two 8 KB halves that the mixer plays round and round while it is playing.
// A feeder writes the half that has just been played; it learns which one from the "half played"
// notifications, which it waits for with a time-out.
//
// Notifications (auto-reset, like events): event 0 fires when the play position reaches offset 0 (the
// second half has been played, the cursor wrapped), event 1 when it reaches offset 8,192 (the first half
// has been played), event 2 when the voice is stopped (or Interrupt() is called).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/audio/audio_mixer.h"

namespace plat {

class StreamVoice final : public MixerInput {
public:
    static constexpr size_t kBufferBytes = 16384;
    static constexpr size_t kHalfBytes = 8192;
    static constexpr size_t kBufferFrames = kBufferBytes / kAudioBytesPerFrame;

    /// Volume of the voice in hundredths of a decibel: 0 is full, -10000 is silence.
    static constexpr int kVolumeMin = -10000;
    static constexpr int kVolumeMax = 0;

    enum class Event { FirstHalfStart = 0, SecondHalfStart = 1, Stopped = 2, Timeout = 3 };

    explicit StreamVoice(Mixer& mixer = MainMixer());
    ~StreamVoice() override;

    /// Copies `bytes` bytes into the ring at byte `offset`. Returns false (writing nothing) when the range
    /// is not inside the ring. Whole frames only are meaningful; the caller keeps halves frame-aligned.
    bool Write(size_t offset, const void* data, size_t bytes);
    /// Fills the whole ring with silence.
    void Clear();

    /// Plays looping from the current position.
    void Play();
    /// Stops where it is (the position is kept) and raises event 2.
    void Stop();
    bool IsPlaying() const;
    /// Play position in bytes, 0..16383, frame-aligned.
    size_t Position() const;
    /// Sets the play position (rounded down to a frame; taken modulo the ring size).
    void SetPosition(size_t byteOffset);

    /// Volume in hundredths of a decibel, clamped to -10000..0.
    void SetVolume(int hundredthsDb);
    int Volume() const;
    /// Linear gain of a volume in hundredths of a decibel: 10^(v/2000); exactly 0 at -10000 and below,
    /// exactly 1 at 0 and above.
    static float GainFromHundredthsDb(int hundredthsDb);

    /// Waits until a notification is pending or `timeout` passes. Returns the lowest pending event and
    /// clears only that one (Timeout when none came).
    Event WaitEvent(std::chrono::milliseconds timeout);
    /// Raises event 2 without stopping (wakes a waiting feeder).
    void Interrupt();
    /// Drops pending notifications.
    void ResetEvents();

    /// Frames the mixer has consumed from this voice while playing (for tests and diagnostics).
    uint64_t PlayedFrames() const;

    void MixInto(int32_t* accum, size_t frames) override;

private:
    void Raise(unsigned bit);

    mutable std::mutex mutex_;  // ring, position, playing, volume
    int16_t ring_[kBufferBytes / 2] = {};
    size_t positionFrames_ = 0;
    bool playing_ = false;
    int volume_ = 0;
    float gain_ = 1.0f;
    uint64_t played_ = 0;

    std::mutex eventMutex_;
    std::condition_variable eventCv_;
    unsigned pending_ = 0;
};

}  // namespace plat
