#pragma once
// The player's side of the decode worker: sound effects are decoded by the program tessaroon-decode, in a
// process of its own, so that no file can crash, hang or swell the player through FFmpeg or libvorbis. The
// bytes go over a socket, the 44.1 kHz stereo samples (or the refusal and its line) come back. One worker
// serves effect after effect; a worker that passes a limit, crashes or stops answering is ended and the
// next effect starts a fresh one. The player never decodes in its own process: without a worker the effect
// is refused with a line. Nothing in a reply is believed beyond what the effect's bytes can hold, and the
// worker's lines reach the log as one line each, control characters escaped. The worker is started from a
// thread of its own (launcher_thread.h) and dies with the player; what it may do is in
// decode_worker_sandbox.h.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/audio/wave.h"
#include "platform/audio/worker/launcher_thread.h"

namespace plat {

// Both processor-time limits are read on precise clocks (the worker's own, and the player's watch of it),
// never on the kernel's tick-sampled count, which runs ahead on a busy machine: a busy machine shortens
// neither.
struct DecodeLimits {
    /// Processor time of the worker one effect may use: past it the decode keeps what it has, cut with a
    /// line (read by the worker itself).
    int64_t cpuMicros = Wave::kMaxDecodeMicros;
    /// Past this much processor time on one effect the player ends the worker, wherever it is stuck
    /// (inside a library call the cut above cannot reach).
    int64_t hardCpuMicros = Wave::kMaxDecodeMicros + 1'000'000;
    /// The worker's address space (0: no cap; builds with AddressSanitizer run without one).
    uint64_t memoryBytes = uint64_t(512) << 20;
    /// Wall time during which the worker neither uses processor time nor moves a byte before it counts as
    /// hung (blocked, not busy) and is ended.
    int64_t stallMicros = 10'000'000;
    /// Wall time one effect's whole exchange may take, whatever the worker does (a worker trickling its
    /// reply a byte at a time is never stalled): far above what a real effect needs on a busy machine, where
    /// the processor-time limits above are what cut real work.
    int64_t exchangeMicros = 60'000'000;
    /// Wall time one exchange may take beyond what the worker's processor time explains (kCrowdedShare times
    /// it: a worker given that small a share of a processor on a crowded machine). A worker past it answered
    /// far slower than it worked, trickling its reply under the stall bound: its effect is kept, but the
    /// worker is ended after it with a line, so that it cannot hold every later effect.
    int64_t idleMicros = 10'000'000;
    static constexpr int64_t kCrowdedShare = 20;
};

class DecodeWorker {
public:
    /// `program` is the worker's path (FindProgram for the installed one; empty: none, every effect is
    /// refused). The worker starts with the first effect.
    explicit DecodeWorker(std::string program, DecodeLimits limits = {});
    /// Ends the worker.
    ~DecodeWorker();
    DecodeWorker(const DecodeWorker&) = delete;
    DecodeWorker& operator=(const DecodeWorker&) = delete;

    /// Decodes `size` bytes (not kept) as Wave::FromMemory describes; `name` labels the log lines, which
    /// the worker's decode wrote and which are logged here. A worker that fails the effect is ended, and the
    /// effect comes back empty with one line naming the file and what happened. Callers on any thread are
    /// served one at a time.
    Wave Decode(const void* data, size_t size, std::string_view name);

    /// Starts the worker now when none runs, so that its start-up (loading its libraries) overlaps the
    /// caller's own work; a worker that cannot start is reported by the first effect.
    void Prepare();

    /// The running worker's process id, 0 when none runs (tests end it from outside).
    pid_t Pid();

    /// The installed worker: where the environment variable TESS_DECODE_WORKER names it, else
    /// tessaroon-decode beside the running program's own file; empty when neither is there.
    static std::string FindProgram();

private:
    class Exchange;

    struct Ended {
        int status = 0;          // as waitpid gives it
        uint64_t peakBytes = 0;  // the most memory the worker held resident
    };

    std::string Start();
    std::string Spawn();
    bool NearItsLifetimeLimit() const;
    Ended EndAndReap();
    bool StillRunning();
    Wave Refuse(const std::string& label, std::string why);
    void EndIfItAnsweredTooSlowly(const std::string& label, int64_t wallMicros, int64_t cpuMicros);

    std::mutex mutex_;
    LauncherThread launcher_;
    std::string program_;
    DecodeLimits limits_;
    int socket_ = -1;
    pid_t pid_ = 0;
};

/// The worker Wave::FromMemory decodes with: one for the whole process, started with the first effect and
/// ended at exit. Process-wide because the worker is a process: one is enough for every player of the
/// program, and effects are decoded one at a time anyway. Tests make their own DecodeWorker instead.
DecodeWorker& SharedDecodeWorker();

}  // namespace plat
