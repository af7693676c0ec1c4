#include "audio/kt_bgm.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "data/kt_pack.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/stream_voice.h"
#include "platform/system/clock.h"
#include "platform/system/log.h"

namespace {

constexpr uint64_t kHalfFrames = plat::StreamVoice::kHalfBytes / plat::kAudioBytesPerFrame;

// Best effort: a feeder that is late makes the music stutter, so ask for a higher priority. Without the
// right to raise it (the usual case for a user process on Linux) the thread simply keeps the default.
void RaiseFeederPriority() {
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, tid, -10);
    // Named so that profilers and the feeder benchmark can find it.
    (void)::pthread_setname_np(::pthread_self(), "kt_bgm_feeder");
}

}  // namespace

KT_BGM::KT_BGM() = default;

KT_BGM::~KT_BGM() {
    Close();
}

std::unique_ptr<plat::AudioDevice> KT_BGM::CreateSoundDevice() {
    return plat::OpenAudioDevice();
}

bool KT_BGM::Open(plat::AudioDevice* device, std::string_view name) {
    return Open(device != nullptr && device->IsOpen() ? &device->GetMixer() : nullptr, name,
                KT_PACK::Global());
}

bool KT_BGM::Open(plat::Mixer* mixer, std::string_view name, const KT_PACK& pack) {
    Close();
    name_.assign(name);
    const size_t dot = name_.find_last_of('.');
    extension_ = dot == std::string::npos ? std::string() : name_.substr(dot + 1);

    const int32_t size = pack.GetSize(name);
    if (size <= 0) {
        plat::LogLine("music: " + name_ + ": " +
                      (size < 0 ? "the file cannot be opened" : "no such file, or it is empty") +
                      "; not played");
        return false;
    }
    size_ = size;
    KT_PACK_FILE* stream = pack.OpenStream(name);
    if (stream == nullptr) {
        plat::LogLine("music: " + name_ + ": the package cannot stream it; not played");
        return false;
    }
    KT_BGM_SOURCE source;
    source.handle = stream;
    source.read = &KT_PACK::StreamRead;
    source.seek = &KT_PACK::StreamSeek;
    source.close = &KT_PACK::StreamClose;
    source.tell = &KT_PACK::StreamTell;
    {
        std::lock_guard hold(decodeLock_);
        if (!decoder_.Open(source, name_)) return false;  // the decoder closed the stream
        if (mixer == nullptr) {
            decoder_.Clear();
            return false;
        }
    }

    voice_ = std::make_unique<plat::StreamVoice>(*mixer);
    voice_->Clear();
    voice_->SetVolume(0);
    voice_->SetPosition(0);
    refills_ = 0;
    missed_ = 0;

    stop_ = false;
    stopped_ = false;
    feeder_ = std::thread(&KT_BGM::FeederThread, this);
    open_ = true;
    return true;
}

void KT_BGM::Play(bool loop) {
    if (!open_ || playing_) return;
    std::lock_guard hold(lock_);
    voice_->Stop();
    decoder_.Interrupt();  // a decode still running on the feeder returns after its current read
    {
        std::lock_guard decode(decodeLock_);
        // The caller's thread seeks to the start and decodes the first blocks within kPlayCpuMicros of its
        // processor time; a half it could not fill starts silent, and the feeder makes the rest of the
        // seek and decodes on as the halves come round.
        const plat::ThreadCpuClock threadCpu;
        const plat::Clock& cpu = cpuClock_ != nullptr ? *cpuClock_ : threadCpu;
        const int64_t start = cpu.Microseconds();
        auto left = [&] { return kPlayCpuMicros - (cpu.Microseconds() - start); };
        decoder_.Rewind(loop, left());
        for (size_t half = 0; half < 2; ++half) {
            if (left() > 0) decoder_.Decode(left());
            WriteStagedLocked(half);
        }
        if (left() > 0) decoder_.Decode(left());  // the next block waits staged
    }
    voice_->SetPosition(0);
    voice_->ResetEvents();
    playedAtStart_ = voice_->PlayedFrames();
    halvesDone_ = 0;
    loop_ = loop;
    paused_ = false;
    playing_ = true;
    ApplyVolumeLocked();
    voice_->Play();
}

void KT_BGM::Pause(bool pause) {
    if (!open_ || !playing_) return;
    std::lock_guard hold(lock_);
    if (pause && !paused_) {
        voice_->Stop();
        paused_ = true;
    } else if (!pause && paused_) {
        voice_->Play();
        paused_ = false;
    }
}

void KT_BGM::Stop() {
    if (!open_ || !playing_) return;
    std::lock_guard hold(lock_);
    voice_->Stop();
    playing_ = false;
    paused_ = false;
    decoder_.SetFinished(true);
}

int32_t KT_BGM::VolumeFromPercent(int32_t percent, int32_t masterPercent, int32_t musicPercent) {
    // The settings come from files and are not range-checked by their readers. Beyond +-1,000,000 only
    // the sign of a factor can change the outcome (the result is then at a limit), so clamping there keeps
    // every result and the 64-bit products exact.
    auto clamp = [](int32_t x) { return std::clamp<int64_t>(x, -1000000, 1000000); };
    const int64_t scale = clamp(masterPercent) * clamp(musicPercent) / 100;
    const int64_t v = clamp(percent) * scale / 100;
    if (v <= 0) return kVolumeSilent;
    if (v >= 100) return 0;
    return static_cast<int32_t>(2000.0f * std::log10(static_cast<float>(v) / 100.0f));
}

void KT_BGM::SetVolume(int32_t percent, int32_t masterPercent, int32_t musicPercent) {
    volume_ = VolumeFromPercent(percent, masterPercent, musicPercent);
    if (!open_ || !playing_) return;
    std::lock_guard hold(lock_);
    ApplyVolumeLocked();
}

void KT_BGM::WriteStagedLocked(size_t half) {
    static constexpr std::array<uint8_t, plat::StreamVoice::kHalfBytes> kSilence{};
    const bool fresh = decoder_.StagedCount() != stagedWritten_;
    stagedWritten_ = decoder_.StagedCount();
    voice_->Write(half * plat::StreamVoice::kHalfBytes, fresh ? decoder_.Staged().data() : kSilence.data(),
                  plat::StreamVoice::kHalfBytes);
}

void KT_BGM::ApplyVolumeLocked() {
    if (voice_) voice_->SetVolume(Mute ? kVolumeSilent : volume_);
}

void KT_BGM::Close() {
    if (!open_) return;
    Stop();
    {
        std::lock_guard hold(lock_);
        stop_ = true;
    }
    decoder_.Interrupt();  // nor its decoding, past the current read
    voice_->Interrupt();   // the feeder need not sit out its wait
    while (!stopped_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    feeder_.join();
    {
        std::lock_guard hold(lock_);
        voice_.reset();
    }
    {
        std::lock_guard decode(decodeLock_);
        decoder_.Clear();
    }
    playing_ = false;
    paused_ = false;
    open_ = false;
}

void KT_BGM::SetCpuClock(const plat::Clock& clock) {
    std::lock_guard decode(decodeLock_);
    cpuClock_ = &clock;
    decoder_.SetCpuClock(clock);
}

void KT_BGM::FeederThread() {
    RaiseFeederPriority();
    stopped_ = false;
    while (!stop_) {
        // Which notification woke us does not matter: what counts is how many halves have been played
        // since Play. After n of them the cursor is in half n % 2, and the other half is the one to
        // refill. Counting from Play ignores a notification left over from before it, and a wake-up so
        // late that a half went by unanswered refills the right half and goes on.
        voice_->WaitEvent(std::chrono::milliseconds(kFeederWaitMs));
        if (stop_) break;
        bool refilled = false;
        {
            std::lock_guard hold(lock_);
            const uint64_t played = (voice_->PlayedFrames() - playedAtStart_) / kHalfFrames;
            if (playing_ && played > halvesDone_) {
                missed_ += played - halvesDone_ - 1;
                WriteStagedLocked((played + 1) % 2);
                halvesDone_ = played;
                refilled = true;
            }
        }
        if (refilled) {
            std::lock_guard decode(decodeLock_);
            decoder_.Decode();
            ++refills_;
        }
    }
    stopped_ = true;
}
