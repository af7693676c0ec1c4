#include "platform/audio/worker/decode_worker_sandbox.h"

#include <errno.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/worker/decode_worker_protocol.h"
#include "platform/audio/worker/syscall_filter.h"
#include "platform/audio/worker/worker_privileges.h"

namespace plat {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif
#else
constexpr bool kSanitizerBuild = false;
#endif

// Descriptors a sanitizer's own checks make for a moment (a pipe to test whether memory can be read).
constexpr int kSanitizerDescriptors = kSanitizerBuild ? 2 : 0;

// Every call the worker makes once it serves, each with the reason; nothing else.
SyscallFilter WorkerFilter(int socketFd, pid_t self) {
    const auto fd = static_cast<uint32_t>(socketFd);
    const auto pid = static_cast<uint32_t>(self);
    SyscallFilter filter;
    // The requests come in and the replies go out on its socket, and on no other descriptor.
    filter.AllowIfArgEquals(SYS_read, 0, fd).AllowIfArgEquals(SYS_sendto, 0, fd);
    // Memory for the decoders (malloc, FFmpeg's buffers, growing vectors); never executable.
    filter.Allow(SYS_brk).Allow(SYS_munmap).Allow(SYS_mremap).Allow(SYS_madvise);
    filter.AllowIfArgLacks(SYS_mmap, 2, PROT_EXEC).AllowIfArgLacks(SYS_mprotect, 2, PROT_EXEC);
    // Locks of the C and C++ libraries (uncontended in one thread, but still called).
    filter.Allow(SYS_futex);
    // The decode's processor-time budget and the libraries' clocks: the system clocks, the process's and
    // the thread's own processor time; no other process's clock (those ids are negative).
    filter.AllowIfArgAtMost(SYS_clock_gettime, 0, 15).AllowIfArgAtMost(SYS_clock_getres, 0, 15);
    filter.Allow(SYS_gettimeofday);
    // Its own processor time used (RUSAGE_SELF, RUSAGE_THREAD) and its own limits (pid 0), which the C
    // library reads; none can be raised past its hard limit.
    filter.AllowIfArgAtMost(SYS_getrusage, 0, RUSAGE_THREAD).AllowIfArgEquals(SYS_prlimit64, 0, 0);
    // The C library's sort asks how much memory the machine has.
    filter.Allow(SYS_sysinfo);
    // Ending: exit, and abort (which unblocks and resets SIGABRT, then sends it to itself only).
    filter.Allow(SYS_exit).Allow(SYS_exit_group).Allow(SYS_getpid).Allow(SYS_gettid);
    filter.Allow(SYS_rt_sigprocmask)
        .Allow(SYS_rt_sigaction)
        .Allow(SYS_rt_sigreturn)
        .Allow(SYS_restart_syscall);
    filter.AllowIfArgEquals(SYS_tgkill, 0, pid).AllowIfArgEquals(SYS_tkill, 0, pid);
    filter.AllowIfArgEquals(SYS_kill, 0, pid);
    if (kSanitizerBuild) {
        // The sanitizers' runtime, not the worker: a report is written to stderr; AddressSanitizer tests
        // whether memory can be read by writing it into a pipe it makes and closes at once, and looks up
        // its signal stack before a call that does not return (exit, exec); its allocator and
        // ThreadSanitizer's shadow yield while another thread holds a lock.
        filter.AllowIfArgAtMost(SYS_write, 0, fd + kSanitizerDescriptors);
        filter.AllowIfArgAtMost(SYS_read, 0, fd + kSanitizerDescriptors);
        filter.Allow(SYS_pipe2).Allow(SYS_close).Allow(SYS_sched_yield).Allow(SYS_sigaltstack);
    }
    return filter;
}

bool SetLimit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    return setrlimit(resource, &limit) == 0;
}

std::string CouldNotBound(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Has the process killed when the player ends. A player that ended before the signal was armed is caught
// by the parent's id, which is then another's.
std::string TieToPlayer(pid_t parent) {
    if (parent <= 0) return {};
    if (prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0) return CouldNotBound("parent-death signal");
    return getppid() == parent ? std::string() : "the player has ended";
}

}  // namespace

bool CanCapAddressSpace() {
    return !kSanitizerBuild;
}

std::string EnterDecodeSandbox(uint64_t memoryBytes, int socketFd, pid_t parent) {
    // Tied before anything else, and again once the user has changed, which clears the tie.
    if (std::string why = TieToPlayer(parent); !why.empty()) return why;
    if (std::string why = GiveUpPrivileges(); !why.empty()) return why;
    if (std::string why = TieToPlayer(parent); !why.empty()) return why;
    // Every limit hard, so that the worker cannot raise one back. The processor-time limit is the worker's
    // whole life's, the last resort should nobody end it sooner (its soft limit a second under the hard one,
    // so that the player is told SIGXCPU, not a bare SIGKILL).
    if (memoryBytes > 0 && CanCapAddressSpace() && !SetLimit(RLIMIT_AS, memoryBytes, memoryBytes))
        return CouldNotBound("memory limit");
    if (!SetLimit(RLIMIT_CORE, 0, 0)) return CouldNotBound("core limit");
    if (!SetLimit(RLIMIT_FSIZE, 0, 0)) return CouldNotBound("file size limit");
    const auto descriptors = static_cast<rlim_t>(socketFd + 1 + kSanitizerDescriptors);
    if (!SetLimit(RLIMIT_NOFILE, descriptors, descriptors)) return CouldNotBound("descriptor limit");
    if (!SetLimit(RLIMIT_CPU, kDecodeWorkerLifetimeCpuSeconds, kDecodeWorkerLifetimeCpuSeconds + 1))
        return CouldNotBound("processor time limit");
    return WorkerFilter(socketFd, getpid()).Install();
}

}  // namespace plat
