/*
 * Plays a ring of interleaved stereo frames that a producer fills by byte offset, and raises an
 * event each time playback reaches the middle or the end of the ring so the producer knows which
 * half to refill. mutex_ guards the ring, the position and the gain; eventMutex_ guards the
 * pending event bits that WaitEvent consumes. Events are raised only after mutex_ is released, so
 * the two locks are never held together.
 */
#include "platform/audio/stream_voice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {

namespace {
constexpr size_t kHalfFrames = StreamVoice::kHalfBytes / kAudioBytesPerFrame;
}

StreamVoice::StreamVoice(Mixer& mixer) : MixerInput(mixer) {
    Attach();
}

StreamVoice::~StreamVoice() {
    Detach();
}

bool StreamVoice::Write(size_t offset, const void* data, size_t bytes) {
    // The check is written so that offset + bytes cannot overflow. An offset equal to kBufferBytes
    // with zero bytes is accepted.
    if (offset > kBufferBytes || bytes > kBufferBytes - offset) return false;
    if (bytes == 0) return true;
    if (data == nullptr) return false;
    std::lock_guard lock(mutex_);
    std::memcpy(reinterpret_cast<unsigned char*>(ring_) + offset, data, bytes);
    return true;
}

void StreamVoice::Clear() {
    std::lock_guard lock(mutex_);
    std::memset(ring_, 0, sizeof ring_);
}

void StreamVoice::Play() {
    std::lock_guard lock(mutex_);
    playing_ = true;
}

void StreamVoice::Stop() {
    {
        std::lock_guard lock(mutex_);
        playing_ = false;
    }
    Raise(1u << static_cast<unsigned>(Event::Stopped));
}

bool StreamVoice::IsPlaying() const {
    std::lock_guard lock(mutex_);
    return playing_;
}

size_t StreamVoice::Position() const {
    std::lock_guard lock(mutex_);
    return positionFrames_ * kAudioBytesPerFrame;
}

void StreamVoice::SetPosition(size_t byteOffset) {
    std::lock_guard lock(mutex_);
    // The offset is rounded down to a whole frame and wrapped into the ring.
    positionFrames_ = (byteOffset / kAudioBytesPerFrame) % kBufferFrames;
}

float StreamVoice::GainFromHundredthsDb(int hundredthsDb) {
    if (hundredthsDb <= kVolumeMin) return 0.0f;
    if (hundredthsDb >= kVolumeMax) return 1.0f;
    // The gain is 10^(dB/20), which is 10^(h/2000) in hundredths. For example, -600 gives 10^-0.3,
    // about 0.50.
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

void StreamVoice::SetVolume(int hundredthsDb) {
    const int v = std::clamp(hundredthsDb, kVolumeMin, kVolumeMax);
    const float gain = GainFromHundredthsDb(v);
    std::lock_guard lock(mutex_);
    volume_ = v;
    gain_ = gain;
}

int StreamVoice::Volume() const {
    std::lock_guard lock(mutex_);
    return volume_;
}

uint64_t StreamVoice::PlayedFrames() const {
    std::lock_guard lock(mutex_);
    return played_;
}

void StreamVoice::Raise(unsigned bit) {
    {
        std::lock_guard lock(eventMutex_);
        pending_ |= bit;
    }
    eventCv_.notify_all();
}

void StreamVoice::Interrupt() {
    Raise(1u << static_cast<unsigned>(Event::Stopped));
}

void StreamVoice::ResetEvents() {
    std::lock_guard lock(eventMutex_);
    pending_ = 0;
}

StreamVoice::Event StreamVoice::WaitEvent(std::chrono::milliseconds timeout) {
    std::unique_lock lock(eventMutex_);
    // Only the lowest pending bit among bits 0 to 2 is returned and cleared. Any others stay
    // pending for the next call.
    if (!eventCv_.wait_for(lock, timeout, [this] { return pending_ != 0; })) return Event::Timeout;
    for (unsigned e = 0; e < 3; ++e) {
        if (pending_ & (1u << e)) {
            pending_ &= ~(1u << e);
            return static_cast<Event>(e);
        }
    }
    return Event::Timeout;
}

void StreamVoice::MixInto(int32_t* accum, size_t frames) {
    // Events are gathered here and raised only after mutex_ is released.
    unsigned raised = 0;
    {
        std::lock_guard lock(mutex_);
        if (!playing_) return;
        const int32_t gain = static_cast<int32_t>(std::lround(gain_ * 65536.0f));
        size_t done = 0;
        while (done < frames) {
            // Play up to the next notification offset (the middle or the end of the ring).
            const size_t boundary = positionFrames_ < kHalfFrames ? kHalfFrames : kBufferFrames;
            // A chunk never crosses the middle or the end. For example, at kHalfFrames - 10 with
            // 30 frames asked, 10 frames reach the middle and raise an event, then 20 more follow.
            const size_t n = std::min(frames - done, boundary - positionFrames_);
            const int16_t* src = ring_ + positionFrames_ * kAudioChannels;
            int32_t* dst = accum + done * kAudioChannels;
            // At zero gain nothing is added, but the position still advances and events still
            // fire.
            if (gain != 0) {
                for (size_t i = 0; i < n * kAudioChannels; ++i) dst[i] += (src[i] * gain) >> 16;
            }
            positionFrames_ += n;
            done += n;
            if (positionFrames_ == kHalfFrames) {
                raised |= 1u << static_cast<unsigned>(Event::SecondHalfStart);
            } else if (positionFrames_ == kBufferFrames) {
                positionFrames_ = 0;
                raised |= 1u << static_cast<unsigned>(Event::FirstHalfStart);
            }
        }
        // played_ counts every frame requested while playing, including silent ones.
        played_ += frames;
    }
    if (raised != 0) Raise(raised);
}

}  // namespace plat
