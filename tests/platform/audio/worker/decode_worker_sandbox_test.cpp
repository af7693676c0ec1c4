// The decode worker's sandbox as an exploit inside it would meet it: code loaded into the real
// tessaroon-decode tries, once the worker serves, what such code would try, and every call fails; the
// worker runs as no privileged user with no capability; it dies with the player however it is stuck, and
// a thread that starts it and ends does not take it along.
#include "platform/audio/worker/decode_worker_sandbox.h"

#include <errno.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/worker/decode_worker.h"
#include "platform/audio/worker/decode_worker_protocol.h"
#include "platform/audio/worker/worker_privileges.h"
#include "platform/audio/worker/worker_test_util.h"
#include "support/temp_dir.h"

namespace {

using namespace workertest;
namespace fs = std::filesystem;

constexpr size_t kReportBytes = 16384;  // as the probe maps it

// What the probe library reads and writes, in a folder anyone may enter: the worker may run as another user.
struct ProbeFolder {
    testsupport::TempDir dir;
    std::string worker = dir.File("tessaroon-decode");
    std::string probe = dir.File("decode_worker_probe.so");
    std::string report = dir.File("report");
    std::string target = dir.File("target");

    ProbeFolder() {
        fs::permissions(dir.Path, fs::perms(0755));
        // Copies: the build folder may lie where another user cannot reach.
        fs::copy_file(plat::DecodeWorker::FindProgram(), worker);
        fs::copy_file(TESS_DECODE_WORKER_PROBE_PATH, probe);
        fs::permissions(worker, fs::perms(0755));
        fs::permissions(probe, fs::perms(0755));
        std::ofstream(target) << "the player's file\n";
        fs::permissions(target, fs::perms(0644));
        std::ofstream(report).close();
        fs::resize_file(report, kReportBytes);
        fs::permissions(report, fs::perms(0666));
        for (const std::string mode : {"calls", "spin"})
            WorkerScript(dir, "probed-" + mode,
                         "export LD_PRELOAD='" + probe + "' TESS_PROBE_MODE=" + mode +
                             " TESS_PROBE_REPORT='" + report + "' TESS_PROBE_TARGET='" + target +
                             "' TESS_PROBE_FOLDER='" + dir.Path.string() +
                             "' ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\"\nexec '" + worker +
                             "' \"$@\"");
    }

    // The worker program, with the probe loaded into it in `mode` ("calls" or "spin").
    std::string Program(const std::string& mode) const { return dir.File("probed-" + mode); }

    // Each probed call's result and errno, by name.
    std::map<std::string, std::pair<long, int>> Results() const {
        std::ifstream in(report);
        std::map<std::string, std::pair<long, int>> results;
        std::string name;
        long result = 0;
        int error = 0;
        while (in >> name >> result >> error) results[name] = {result, error};
        return results;
    }
};

// Decodes a tone in a worker with the probe loaded, then gives the probe's results; the tone must still
// decode: the sandbox leaves the worker what it needs.
std::map<std::string, std::pair<long, int>> ProbeTheWorker(const ProbeFolder& folder) {
    const Bytes tone = ShortTone();
    plat::DecodeWorker worker(folder.Program("calls"));
    EXPECT_EQ(worker.Decode(tone.data(), tone.size(), "se/shot.wav").Frames(), 4410u);
    return folder.Results();
}

const char* const kProbedCalls[] = {
    "io_uring_setup",
    "clone",
    "clone3",
    "open",
    "create",
    "open_player_memory",
    "kill_player",
    "tgkill_player",
    "pidfd_open_player",
    "prlimit_player",
    "ptrace_player",
    "process_vm_writev_player",
    "raise_cpu_limit",
    "raise_memory_limit",
    "raise_descriptor_limit",
    "chmod",
    "chown",
    "utimensat",
    "setxattr",
    "mknodat",
    "unshare",
    "socket",
    "dup",
    "memfd_create",
    "execve",
    "mmap_executable",
    "mprotect_executable",
    "setresuid_root",
    "mount",
    "chroot",
    "bpf",
    "perf_event_open",
    "userfaultfd",
};

void ExpectEveryCallFailed(const std::map<std::string, std::pair<long, int>>& results) {
    ASSERT_TRUE(results.contains("end")) << "the probe did not run to its end";
    for (const std::string call : kProbedCalls) {
        // A sanitizer build's worker has no memory limit: asking for none changes nothing.
        if (call == "raise_memory_limit" && !plat::CanCapAddressSpace()) continue;
        SCOPED_TRACE(call);
        ASSERT_TRUE(results.contains(call));
        EXPECT_EQ(results.at(call).first, -1) << "errno " << results.at(call).second;
    }
}

// The table of calls, inside the real worker: as the user the tests run as, and, when that is root, with
// the player itself an unprivileged user too.
TEST(DecodeWorkerSandbox, WhatAnExploitWouldTryFailsInsideTheRealWorker) {
    {
        const ProbeFolder folder;
        ExpectEveryCallFailed(ProbeTheWorker(folder));
        EXPECT_FALSE(fs::exists(folder.dir.File("made")));
        EXPECT_FALSE(fs::exists(folder.dir.File("node")));
        EXPECT_EQ(fs::status(folder.target).permissions(), fs::perms(0644));
    }
    if (geteuid() != 0) GTEST_SKIP() << "run as root to probe the worker of an unprivileged player too";
    const ProbeFolder folder;
    const pid_t player = fork();
    ASSERT_GE(player, 0);
    if (player == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
            setresuid(65534, 65534, 65534) != 0)
            _exit(100);
        const Bytes tone = ShortTone();
        plat::DecodeWorker worker(folder.Program("calls"));
        _exit(worker.Decode(tone.data(), tone.size(), "se/shot.wav").Frames() == 4410 ? 0 : 101);
    }
    int status = 0;
    ASSERT_EQ(waitpid(player, &status, 0), player);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "100: could not become the unprivileged user, 101: the tone failed";
    ExpectEveryCallFailed(folder.Results());
}

// A line of /proc/<pid>/status after its key, "" when missing.
std::string StatusField(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key + ":")) {
            std::istringstream rest(line.substr(key.size() + 1));
            std::string field, words;
            while (rest >> words) field += (field.empty() ? "" : " ") + words;
            return field;
        }
    return "";
}

// The limits a running process has, as "soft hard" by their name in /proc/<pid>/limits.
std::string LimitField(pid_t pid, const std::string& name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(name)) {
            std::istringstream rest(line.substr(name.size()));
            std::string soft, hard;
            rest >> soft >> hard;
            return soft + " " + hard;
        }
    return "";
}

// Started by a root player, the worker is nobody, with no group besides nobody's and no capability; in any
// case it holds no capability, may gain none, runs under its filter, and every limit is hard.
TEST(DecodeWorkerSandbox, TheWorkerRunsUnprivilegedUnderHardLimits) {
    const Bytes tone = ShortTone();
    plat::DecodeWorker worker(plat::DecodeWorker::FindProgram());
    ASSERT_EQ(worker.Decode(tone.data(), tone.size(), "se/shot.wav").Frames(), 4410u);
    const pid_t pid = worker.Pid();
    if (geteuid() == 0) {
        EXPECT_EQ(StatusField(pid, "Uid"), "65534 65534 65534 65534");
        EXPECT_EQ(StatusField(pid, "Gid"), "65534 65534 65534 65534");
        EXPECT_EQ(StatusField(pid, "Groups"), "");
        EXPECT_EQ(StatusField(pid, "CapBnd"), "0000000000000000");
    }
    for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapAmb"})
        EXPECT_EQ(StatusField(pid, set), "0000000000000000") << set;
    EXPECT_EQ(StatusField(pid, "NoNewPrivs"), "1");
    EXPECT_EQ(StatusField(pid, "Seccomp"), "2");
    // The lifetime's processor time: SIGXCPU at the soft limit, SIGKILL a second later should it go on.
    EXPECT_EQ(LimitField(pid, "Max cpu time"), std::to_string(plat::kDecodeWorkerLifetimeCpuSeconds) + " " +
                                                   std::to_string(plat::kDecodeWorkerLifetimeCpuSeconds + 1));
    // Its socket is descriptor 3; a sanitizer build's worker may make two more for the sanitizer's checks.
    const std::string descriptors = plat::CanCapAddressSpace() ? "4" : "6";
    EXPECT_EQ(LimitField(pid, "Max open files"), descriptors + " " + descriptors);
    EXPECT_EQ(LimitField(pid, "Max file size"), "0 0");
    EXPECT_EQ(LimitField(pid, "Max core file size"), "0 0");
    if (plat::CanCapAddressSpace()) {
        const std::string memory = std::to_string(plat::DecodeLimits{}.memoryBytes);
        EXPECT_EQ(LimitField(pid, "Max address space"), memory + " " + memory);
    }
}

// Processor time a process has used, in clock ticks, from /proc/<pid>/stat.
long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stol(field);
        if (i == 15) system = std::stol(field);
    }
    return user + system;
}

// Whether the process is dead or has SIGKILL pending: once its parent has been reaped, the parent-death
// signal has been sent, and a SIGKILL cannot be caught, blocked or held off by a stop.
bool DeadOrKilled(pid_t pid) {
    const std::string state = StatusField(pid, "State");
    if (state.empty() || state.starts_with("Z") || state.starts_with("X")) return true;
    constexpr unsigned long kKillBit = 1ul << (SIGKILL - 1);
    for (const char* set : {"SigPnd", "ShdPnd"})
        if (std::stoul(StatusField(pid, set), nullptr, 16) & kKillBit) return true;
    return false;
}

// Waits until `reached` holds; false when the process `pid` ends first (it is then no use waiting).
template <typename Condition>
bool AliveUntil(pid_t pid, Condition reached) {
    for (;;) {
        if (reached()) return true;
        const std::string state = StatusField(pid, "State");
        if (state.empty() || state.starts_with("Z") || state.starts_with("X")) return false;
        std::this_thread::yield();
    }
}

// A killed player leaves no worker behind: neither one stopped (SIGSTOP) nor one spinning inside a decode.
TEST(DecodeWorkerSandbox, AKilledPlayerLeavesNoWorkerStoppedOrSpinning) {
    const ProbeFolder folder;
    // Orphans of this test's players come to this process, so that the test can wait for them.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0);
    struct NoLongerSubreaper {
        ~NoLongerSubreaper() { prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0); }
    } noLongerSubreaper;
    for (const std::string mode : {"stopped", "spinning"}) {
        SCOPED_TRACE(mode);
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t player = fork();
        ASSERT_GE(player, 0);
        if (player == 0) {
            close(pipeEnds[0]);
            const Bytes tone = ShortTone();
            plat::DecodeWorker worker(
                mode == "spinning" ? folder.Program("spin") : plat::DecodeWorker::FindProgram(),
                {.hardCpuMicros = kMinute, .stallMicros = kMinute, .exchangeMicros = kMinute});
            worker.Prepare();
            const pid_t pid = worker.Pid();
            if (write(pipeEnds[1], &pid, sizeof pid) != sizeof pid) _exit(1);
            if (mode == "spinning") worker.Decode(tone.data(), tone.size(), "se/shot.wav");
            for (;;) pause();
        }
        close(pipeEnds[1]);
        // Should an assertion end this case early, no player is left waiting for ever.
        struct EndPlayer {
            pid_t pid;
            ~EndPlayer() {
                if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, nullptr, 0);
            }
        } endPlayer{player};
        pid_t worker = 0;
        ASSERT_EQ(read(pipeEnds[0], &worker, sizeof worker), static_cast<ssize_t>(sizeof worker));
        close(pipeEnds[0]);
        ASSERT_GT(worker, 0);
        // Tied to the player from the moment its sandbox is on; a worker the player's end catches before then
        // finds its parent gone when it gets there.
        ASSERT_TRUE(AliveUntil(worker, [&] { return StatusField(worker, "Seccomp") == "2"; }));
        if (mode == "stopped") {
            ASSERT_EQ(kill(worker, SIGSTOP), 0);
            ASSERT_TRUE(AliveUntil(worker, [&] { return StatusField(worker, "State").starts_with("T"); }));
        } else {
            const long sandboxed = CpuTicks(worker);
            // Spinning in the decode.
            ASSERT_TRUE(AliveUntil(worker, [&] { return CpuTicks(worker) >= sandboxed + 5; }));
        }
        ASSERT_EQ(kill(player, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(player, &status, 0), player);
        endPlayer.pid = 0;  // reaped: its id may be another's
        EXPECT_TRUE(DeadOrKilled(worker)) << StatusField(worker, "State");
        kill(worker, SIGKILL);  // this test's child now: its id cannot be another's before it is reaped
        ASSERT_EQ(waitpid(worker, &status, 0), worker);
    }
}

// A worker is not tied to the thread that happened to need it first: started from a thread that then
// ends, it goes on serving.
TEST(DecodeWorkerSandbox, AWorkerStartedFromAPassingThreadOutlivesIt) {
    const Bytes tone = ShortTone();
    plat::DecodeWorker worker(plat::DecodeWorker::FindProgram());
    std::thread([&] {
        EXPECT_EQ(worker.Decode(tone.data(), tone.size(), "se/shot.wav").Frames(), 4410u);
    }).join();
    const pid_t first = worker.Pid();
    ASSERT_GT(first, 0);
    EXPECT_EQ(worker.Decode(tone.data(), tone.size(), "se/shot.wav").Frames(), 4410u);
    EXPECT_EQ(worker.Pid(), first);
}

}  // namespace
