#include "platform/audio/worker/decode_worker.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/worker/decode_worker_protocol.h"
#include "platform/audio/worker/decode_worker_sandbox.h"
#include "platform/system/clock.h"
#include "platform/system/log.h"

extern char** environ;

namespace plat {

namespace {

constexpr const char* kProgramName = "tessaroon-decode";
// How often a waiting exchange looks at the worker's processor time.
constexpr int kWatchMillis = 20;

// "0.05 s"; a measured time gets fewer digits than a limit's exact value.
std::string Seconds(int64_t micros, int digits = 6) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*g s", digits, static_cast<double>(micros) / 1e6);
    return text;
}

std::string SignalName(int signal) {
    const char* abbreviation = sigabbrev_np(signal);
    return abbreviation != nullptr ? std::string("SIG") + abbreviation : "signal " + std::to_string(signal);
}

// The worker's environment: nothing from the player's but the sanitizers' options, which a sanitizer build
// of the worker reads.
std::vector<std::string> WorkerEnvironment() {
    std::vector<std::string> kept;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string_view entry(*e);
        for (const char* name : {"ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS="})
            if (entry.starts_with(name)) kept.emplace_back(entry);
    }
    return kept;
}

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
};

}  // namespace

// One request and its reply on a non-blocking socket, while watching the worker: it is ended when it uses
// more processor time than the effect may, when it neither works nor moves a byte for too long, or when the
// whole exchange takes too long.
class DecodeWorker::Exchange {
public:
    enum class Outcome { Done, Gone, Overtime, Stalled, Overdue, Damaged };

    Exchange(int socket, pid_t pid, const DecodeLimits& limits)
        : socket_(socket), pid_(pid), limits_(limits), start_(GetMicrosec()) {
        cpuStart_ = ProcessorTimeOf(pid_);
        lastCpu_ = cpuStart_;
        lastProgress_ = start_;
    }

    Outcome Send(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        return Transfer(size, POLLOUT, [&](size_t done) {
            return send(socket_, bytes + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        });
    }

    // Wall time and the worker's processor time since the exchange began.
    int64_t WallMicros() const { return GetMicrosec() - start_; }
    int64_t CpuMicros() const { return ProcessorTimeOf(pid_) - cpuStart_; }

    Outcome Receive(void* data, size_t size) {
        auto* bytes = static_cast<unsigned char*>(data);
        return Transfer(size, POLLIN,
                        [&](size_t done) { return recv(socket_, bytes + done, size - done, MSG_DONTWAIT); });
    }

private:
    // Moves `size` bytes, `io(done)` moving the next ones after the first `done`, waiting (for `events`)
    // while the socket is not ready; a call that moves nothing or fails otherwise means the worker is gone.
    template <typename Io>
    Outcome Transfer(size_t size, short events, Io io) {
        size_t done = 0;
        while (done < size) {
            const ssize_t n = io(done);
            if (n > 0) {
                done += static_cast<size_t>(n);
                lastProgress_ = GetMicrosec();
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (const Outcome o = Wait(events); o != Outcome::Done) return o;
                continue;
            }
            return Outcome::Gone;
        }
        return Outcome::Done;
    }

    // Done once the socket is ready for `events` (or closed, which the next call finds).
    Outcome Wait(short events) {
        for (;;) {
            pollfd p{socket_, events, 0};
            const int ready = poll(&p, 1, kWatchMillis);
            const int64_t cpu = ProcessorTimeOf(pid_);
            if (cpu - cpuStart_ > limits_.hardCpuMicros) return Outcome::Overtime;
            const int64_t now = GetMicrosec();
            if (now - start_ > limits_.exchangeMicros) return Outcome::Overdue;
            if (cpu != lastCpu_) {
                lastCpu_ = cpu;
                lastProgress_ = now;
            }
            if (ready > 0) return Outcome::Done;
            if (ready < 0 && errno != EINTR) return Outcome::Gone;
            if (now - lastProgress_ > limits_.stallMicros) return Outcome::Stalled;
        }
    }

    int socket_;
    pid_t pid_;
    const DecodeLimits& limits_;
    int64_t start_;
    int64_t cpuStart_ = 0;
    int64_t lastCpu_ = 0;
    int64_t lastProgress_ = 0;
};

DecodeWorker::DecodeWorker(std::string program, DecodeLimits limits)
    : program_(std::move(program)), limits_(limits) {}

DecodeWorker::~DecodeWorker() {
    EndAndReap();
}

void DecodeWorker::Prepare() {
    std::lock_guard lock(mutex_);
    if (!StillRunning()) Start();
}

pid_t DecodeWorker::Pid() {
    std::lock_guard lock(mutex_);
    return pid_;
}

std::string DecodeWorker::FindProgram() {
    const char* named = std::getenv("TESS_DECODE_WORKER");
    if (named != nullptr && *named != '\0') return named;
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    std::string path(self, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    path.resize(slash + 1);
    path += kProgramName;
    return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

std::string DecodeWorker::Start() {
    std::string why;
    launcher_.Run([&] { why = Spawn(); });
    return why;
}

std::string DecodeWorker::Spawn() {
    if (program_.empty())
        return std::string("no sound decoder: ") + kProgramName +
               " is not beside the program and TESS_DECODE_WORKER names none";
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return std::string("no socket for the sound decoder (") + std::strerror(errno) + ")";
    int child = ends[1];
    if (child == kDecodeWorkerSocketFd) {
        // dup2 onto itself would keep close-on-exec.
        child = fcntl(ends[1], F_DUPFD_CLOEXEC, kDecodeWorkerSocketFd + 1);
        close(ends[1]);
    }
    SpawnActions spawn;
    const bool arranged =
        child >= 0 && posix_spawn_file_actions_adddup2(&spawn.actions, child, kDecodeWorkerSocketFd) == 0 &&
        posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
        posix_spawn_file_actions_addopen(&spawn.actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
        posix_spawn_file_actions_addopen(&spawn.actions, 2, "/dev/null", O_WRONLY, 0) == 0 &&
        posix_spawn_file_actions_addclosefrom_np(&spawn.actions, kDecodeWorkerSocketFd + 1) == 0;
    std::string memory = std::to_string(limits_.memoryBytes);
    std::string serve(kDecodeWorkerServeArgument);
    std::vector<char*> argv{program_.data(), serve.data(), memory.data(), nullptr};
    std::vector<std::string> environment = WorkerEnvironment();
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int rc =
        arranged ? posix_spawn(&pid, program_.c_str(), &spawn.actions, nullptr, argv.data(), envp.data())
                 : errno;
    if (child >= 0) close(child);
    if (!arranged || rc != 0) {
        close(ends[0]);
        return "the sound decoder " + program_ + " could not be started (" + std::strerror(rc) + ")";
    }
    const int flags = fcntl(ends[0], F_GETFL);
    fcntl(ends[0], F_SETFL, flags | O_NONBLOCK);
    socket_ = ends[0];
    pid_ = pid;
    return {};
}

DecodeWorker::Ended DecodeWorker::EndAndReap() {
    Ended ended;
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        rusage usage{};
        while (wait4(pid_, &ended.status, 0, &usage) < 0 && errno == EINTR) {
        }
        ended.peakBytes = static_cast<uint64_t>(std::max(usage.ru_maxrss, 0L)) << 10;
    }
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
    pid_ = 0;
    return ended;
}

bool DecodeWorker::NearItsLifetimeLimit() const {
    constexpr int64_t kRenewal = kDecodeWorkerRenewalCpuSeconds * 1'000'000;
    // An effect allowed more than half of that (only tests allow that) gets a worker with half left; the
    // watch's own delay in ending a worker is far less than the two seconds beside it.
    const int64_t needed = std::min(limits_.hardCpuMicros, kRenewal / 2) + 2'000'000;
    return ProcessorTimeOf(pid_) + needed > kRenewal;
}

bool DecodeWorker::StillRunning() {
    if (pid_ <= 0) return false;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == 0) return true;
    // Gone between two effects: nothing was lost, the next effect starts another. Reaped already (or not
    // ours to wait for), its process id may be another's by now: it gets no signal.
    pid_ = 0;
    EndAndReap();
    return false;
}

Wave DecodeWorker::Refuse(const std::string& label, std::string why) {
    LogLine(EffectRefusedLine(label, why));
    Wave wave;
    wave.error_ = std::move(why);
    return wave;
}

void DecodeWorker::EndIfItAnsweredTooSlowly(const std::string& label, int64_t wallMicros, int64_t cpuMicros) {
    if (wallMicros - DecodeLimits::kCrowdedShare * std::max<int64_t>(cpuMicros, 0) <= limits_.idleMicros)
        return;
    EndAndReap();
    LogLine("audio: " + label + ": the decoder took " + Seconds(wallMicros, 3) + " to answer for " +
            Seconds(cpuMicros, 2) + " of processor time; the next effect gets a fresh one");
}

Wave DecodeWorker::Decode(const void* data, size_t size, std::string_view name) {
    std::lock_guard lock(mutex_);
    const std::string label = EffectLabel(name);
    if (data == nullptr) size = 0;
    if (size > kMaxDecodeInputBytes)
        return Refuse(label, "larger than the " + std::to_string(kMaxDecodeInputBytes >> 20) +
                                 " MiB a sound effect may have");
    // A worker whose lifetime's processor time could run out inside this effect makes way for a fresh one.
    if (StillRunning() && NearItsLifetimeLimit()) EndAndReap();
    if (!StillRunning()) {
        std::string why = Start();
        if (!why.empty()) return Refuse(label, std::move(why));
    }
    const std::string_view sentName = std::string_view(name).substr(0, kMaxDecodeNameBytes);
    DecodeRequestHeader request;
    request.nameBytes = static_cast<uint32_t>(sentName.size());
    request.dataBytes = size;
    request.cpuMicros = limits_.cpuMicros;

    Exchange exchange(socket_, pid_, limits_);
    Wave wave;
    std::vector<std::string> lines;
    DecodeReplyHeader reply;
    auto outcome = exchange.Send(&request, sizeof request);
    if (outcome == Exchange::Outcome::Done) outcome = exchange.Send(sentName.data(), sentName.size());
    if (outcome == Exchange::Outcome::Done) outcome = exchange.Send(data, size);
    if (outcome == Exchange::Outcome::Done) outcome = exchange.Receive(&reply, sizeof reply);
    if (outcome == Exchange::Outcome::Done &&
        (reply.magic != DecodeReplyHeader::kMagic ||
         (reply.status != static_cast<uint32_t>(DecodeStatus::Decoded) &&
          reply.status != static_cast<uint32_t>(DecodeStatus::OutOfMemory)) ||
         reply.format > static_cast<uint32_t>(Wave::Format::Aac) || reply.lineCount > kMaxDecodeReplyLines ||
         reply.errorBytes > kMaxDecodeLineBytes || reply.sampleCount > 2 * Wave::MaxFramesFor(size) ||
         reply.sampleCount % 2 != 0))
        outcome = Exchange::Outcome::Damaged;
    if (outcome == Exchange::Outcome::Done &&
        reply.status == static_cast<uint32_t>(DecodeStatus::OutOfMemory)) {
        EndAndReap();
        return Refuse(label, "the decoder ran out of memory");
    }
    for (uint32_t i = 0; outcome == Exchange::Outcome::Done && i < reply.lineCount; ++i) {
        uint32_t length = 0;
        outcome = exchange.Receive(&length, sizeof length);
        if (outcome != Exchange::Outcome::Done) break;
        if (length > kMaxDecodeLineBytes) {
            outcome = Exchange::Outcome::Damaged;
            break;
        }
        std::string line(length, '\0');
        outcome = exchange.Receive(line.data(), line.size());
        lines.push_back(EscapeControlCharacters(line));
    }
    if (outcome == Exchange::Outcome::Done) {
        wave.error_.resize(static_cast<size_t>(reply.errorBytes));
        outcome = exchange.Receive(wave.error_.data(), wave.error_.size());
    }
    if (outcome == Exchange::Outcome::Done) {
        wave.samples_.resize(static_cast<size_t>(reply.sampleCount));
        outcome = exchange.Receive(wave.samples_.data(), wave.samples_.size() * sizeof(int16_t));
    }
    if (outcome == Exchange::Outcome::Done) {
        wave.error_ = EscapeControlCharacters(wave.error_);
        wave.format_ = static_cast<Wave::Format>(reply.format);
        for (const std::string& line : lines) LogLine(line);
        EndIfItAnsweredTooSlowly(label, exchange.WallMicros(), exchange.CpuMicros());
        return wave;
    }

    const Ended ended = EndAndReap();
    const int status = ended.status;
    switch (outcome) {
        case Exchange::Outcome::Overtime:
            return Refuse(label,
                          "the decoder used more than " + Seconds(limits_.cpuMicros) + " of processor time");
        case Exchange::Outcome::Stalled:
            return Refuse(label, "the decoder stopped answering for " + Seconds(limits_.stallMicros));
        case Exchange::Outcome::Overdue:
            return Refuse(label, "the decoder took more than " + Seconds(limits_.exchangeMicros) + " in all");
        case Exchange::Outcome::Damaged:
            return Refuse(label, "the decoder sent a damaged reply");
        case Exchange::Outcome::Done:
        case Exchange::Outcome::Gone:
            break;
    }
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        // Only the kernel's lifetime limit sends it: the per-effect bounds are the player's and the
        // worker's own.
        if (signal == SIGXCPU)
            return Refuse(label, "the decoder used up the " +
                                     Seconds(kDecodeWorkerLifetimeCpuSeconds * 1'000'000) +
                                     " of processor time a worker may have");
        // A library that finds no memory under the cap often crashes instead of failing cleanly; what it
        // held (resident, always below the mapped size the cap counts) tells that apart from other faults.
        const bool nearCap =
            limits_.memoryBytes > 0 && CanCapAddressSpace() && ended.peakBytes > limits_.memoryBytes / 2;
        return Refuse(label, "the decoder crashed (" + SignalName(signal) + ")" +
                                 (nearCap ? " near its memory limit (" +
                                                std::to_string(limits_.memoryBytes >> 20) + " MiB)"
                                          : ""));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kDecodeWorkerOutOfMemory)
        return Refuse(label, "the decoder ran out of memory");
    if (WIFEXITED(status) && WEXITSTATUS(status) == kDecodeWorkerNoSandbox)
        return Refuse(label, "the decoder could not bound itself and stopped");
    return Refuse(label, "the decoder stopped (exit status " +
                             std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
}

DecodeWorker& SharedDecodeWorker() {
    static DecodeWorker worker(DecodeWorker::FindProgram());
    return worker;
}

}  // namespace plat
