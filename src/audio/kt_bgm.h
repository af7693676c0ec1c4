#pragma once
// The music player: one Ogg Vorbis file streamed from the package into a streaming voice (a 16 KB ring of
// two 8 KB halves), refilled by a feeder thread of its own, with loop points from the stream's comments
// (see KT_BGM_DECODER) and a volume in hundredths of a decibel.
//
// Threads: the program thread calls Open, Play, Pause, Stop, SetVolume and Close. The feeder thread waits
// up to 100 ms for the voice's half-played notifications, copies the staged block into the half just
// played while holding the player's lock, then decodes the next block outside it (under the decoder's own
// lock, which Play also takes to refill from the start). No call waits long for a decode: Play and Close
// interrupt the feeder's decoding after its current read, even inside a seek (KT_BGM_DECODER::Interrupt),
// and Play seeks and decodes on its caller's thread for at most kPlayCpuMicros of processor time, leaving
// the rest, a seek included, to the feeder. Stop, Pause and SetVolume take only the player's lock, which
// the feeder holds while it copies a block. The stream callbacks run on the feeder thread and never take
// the package lock; no call holds the player's lock and the package lock together.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "audio/kt_bgm_decoder.h"

class KT_PACK;
namespace plat {
class AudioDevice;
class Clock;
class Mixer;
class StreamVoice;
}  // namespace plat

class KT_BGM {
public:
    static constexpr int32_t kVolumeSilent = -10000;  // hundredths of a decibel
    static constexpr int kFeederWaitMs = 100;
    // Processor time Play may spend on its caller's thread seeking to the start and decoding the first
    // blocks: a real music needs a few milliseconds, and Play returns well within a tenth of a second.
    static constexpr int64_t kPlayCpuMicros = 50'000;

    KT_BGM();
    /// Closes the player (stops and joins the feeder).
    ~KT_BGM();
    KT_BGM(const KT_BGM&) = delete;
    KT_BGM& operator=(const KT_BGM&) = delete;

    /// Start-up step for the sound device: opens the program's audio output. Null when there is no audio
    /// device; start-up then goes on and every Open fails (no music). Sound effects need the same device.
    static std::unique_ptr<plat::AudioDevice> CreateSoundDevice();

    /// Opens `name` from the global package on the device's output. False (nothing left open) when the
    /// device is null, the file is missing or empty, cannot be opened or is not Ogg Vorbis.
    bool Open(plat::AudioDevice* device, std::string_view name);
    /// The same on any mixer and package (tests use their own). A null mixer means no device.
    bool Open(plat::Mixer* mixer, std::string_view name, const KT_PACK& pack);

    /// From open or stopped: refills from the start of the music and plays. `loop`: start again at the end.
    void Play(bool loop);
    /// Pause(true) halts where it is; Pause(false) goes on from there. Only while playing.
    void Pause(bool pause);
    /// Stops (position kept) and sets finished. Only while playing.
    void Stop();
    /// Volume from a percentage, scaled by the master and music settings (percent each), see
    /// VolumeFromPercent; applied at once while playing.
    void SetVolume(int32_t percent, int32_t masterPercent, int32_t musicPercent);
    /// Stops, ends the feeder thread, releases the voice and the stream. Harmless when closed.
    void Close();

    /// The processor clock that Play's share and the decoder's windows (KT_BGM_DECODER) are charged on: by
    /// default the decoding thread's own (plat::ThreadCpuClock); tests give one they control. It must
    /// outlive the player.
    void SetCpuClock(const plat::Clock& clock);

    /// v = percent * (master * music / 100) / 100 (integers); v <= 0 gives -10000, v >= 100 gives 0, else
    /// trunc(2000 * log10(v / 100)) in single precision (25 -> -1204, 50 -> -602, 99 -> -8).
    static int32_t VolumeFromPercent(int32_t percent, int32_t masterPercent, int32_t musicPercent);

    bool IsOpen() const { return open_; }
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return paused_; }
    bool IsLooping() const { return loop_; }
    /// A non-looping music reached its end (or failed), or Stop was called.
    bool IsFinished() const { return decoder_.Finished(); }
    int32_t Volume() const { return volume_; }
    bool FeederRunning() const { return feeder_.joinable(); }
    /// Halves the feeder has refilled since Open (diagnostics and tests).
    uint64_t RefillCount() const { return refills_; }
    /// Halves the feeder was too late to refill (they played again); 0 unless the system stalled it.
    uint64_t MissedHalves() const { return missed_; }

    const std::string& FileName() const { return name_; }
    const std::string& Extension() const { return extension_; }
    int32_t Size() const { return size_; }
    int32_t LoopStart() const { return decoder_.LoopStart(); }
    int32_t LoopLength() const { return decoder_.LoopLength(); }

    /// When set, the voice plays at -10000 whatever the volume.
    bool Mute = false;

private:
    void FeederThread();
    void ApplyVolumeLocked();
    // Writes the decoder's staged block into `half` of the voice, or silence when no block was staged
    // since the last one written (the decoding stopped at a processor-time limit). Under lock_.
    void WriteStagedLocked(size_t half);

    std::string name_;
    std::string extension_;
    int32_t size_ = 0;
    int32_t volume_ = 0;
    const plat::Clock* cpuClock_ = nullptr;  // Play's processor time; null: the calling thread's own

    KT_BGM_DECODER decoder_;
    std::mutex decodeLock_;  // the decoder: feeder decode-ahead and Play's refill
    std::mutex lock_;        // the voice and the flags below; taken before decodeLock_, never after
    std::unique_ptr<plat::StreamVoice> voice_;
    uint64_t playedAtStart_ = 0;  // the voice's played-frame count when Play started it
    uint64_t halvesDone_ = 0;     // halves played since Play that the feeder has answered
    uint64_t stagedWritten_ = 0;  // the decoder's staged-block count when a block was last written

    std::thread feeder_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> stopped_{false};
    std::atomic<uint64_t> refills_{0};
    std::atomic<uint64_t> missed_{0};

    std::atomic<bool> open_{false};
    std::atomic<bool> playing_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> loop_{false};
};
