/*
 * Applies the decode worker's kernel bounds: limits on address space, core files, file size and
 * descriptors, then a seccomp filter. The filter ends the process on a foreign system-call
 * architecture and makes the listed calls fail with EACCES. EnterDecodeSandbox sets the limits
 * before the filter and reports the first step that failed as text. A separate call caps processor
 * time relative to what the process has already used.
 */
#include "platform/audio/decode_worker_sandbox.h"

#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace plat {

namespace {

#if defined(__x86_64__)
constexpr uint32_t kSandboxArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kSandboxArch = AUDIT_ARCH_AARCH64;
#endif

// The calls that open, create, remove or rename files, make sockets, start programs or look into other
// processes: they fail with EACCES. Everything else the libraries do (memory, reading and writing the
// descriptors already open, the clock, their own threads) stays allowed.
constexpr long kRefusedCalls[] = {
#ifdef SYS_open
    SYS_open,
#endif
#ifdef SYS_creat
    SYS_creat,
#endif
#ifdef SYS_openat2
    SYS_openat2,
#endif
#ifdef SYS_fork
    SYS_fork,
#endif
#ifdef SYS_vfork
    SYS_vfork,
#endif
#ifdef SYS_unlink
    SYS_unlink,
#endif
#ifdef SYS_rename
    SYS_rename,
#endif
#ifdef SYS_mkdir
    SYS_mkdir,
#endif
#ifdef SYS_rmdir
    SYS_rmdir,
#endif
#ifdef SYS_link
    SYS_link,
#endif
#ifdef SYS_symlink
    SYS_symlink,
#endif
    SYS_openat,
    SYS_open_by_handle_at,
    SYS_socket,
    SYS_socketpair,
    SYS_connect,
    SYS_bind,
    SYS_listen,
    SYS_accept,
    SYS_accept4,
    SYS_execve,
    SYS_execveat,
    SYS_unlinkat,
    SYS_renameat,
    SYS_renameat2,
    SYS_mkdirat,
    SYS_linkat,
    SYS_symlinkat,
    SYS_truncate,
    SYS_ptrace,
    SYS_process_vm_readv,
    SYS_process_vm_writev,
    SYS_memfd_create,
};

// Build one classic BPF instruction; a jump offset counts the instructions skipped after the
// current one.
sock_filter Statement(uint16_t code, uint32_t k) {
    return sock_filter{code, 0, 0, k};
}
sock_filter JumpIf(uint16_t code, uint32_t k, uint8_t ifTrue, uint8_t ifFalse) {
    return sock_filter{code, ifTrue, ifFalse, k};
}

std::string InstallSyscallFilter() {
#if defined(__x86_64__) || defined(__aarch64__)
    constexpr size_t kRefused = sizeof kRefusedCalls / sizeof kRefusedCalls[0];
    std::vector<sock_filter> program;
    // The filter first loads the architecture the call was made under. Any architecture other than
    // this build's ends the process, because the call numbers below hold only for this one.
    program.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    program.push_back(JumpIf(BPF_JMP | BPF_JEQ | BPF_K, kSandboxArch, 1, 0));
    program.push_back(Statement(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
    program.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
#if defined(__x86_64__)
    // The x32 calls are the same calls under other numbers.
    program.push_back(JumpIf(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, static_cast<uint8_t>(kRefused + 1), 0));
#endif
    // Each match jumps over the rest of the list and the allow instruction, landing on the EACCES
    // return. With three entries, entry 0 skips 3 and entry 2 skips 1. Offsets are 8-bit, so the
    // list must stay under 255 entries.
    for (size_t i = 0; i < kRefused; ++i)
        program.push_back(JumpIf(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(kRefusedCalls[i]),
                                 static_cast<uint8_t>(kRefused - i), 0));
    program.push_back(Statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    program.push_back(Statement(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA)));
    const sock_fprog prog{static_cast<unsigned short>(program.size()), program.data()};
    // The kernel accepts a filter from an unprivileged process only once no_new_privs is set.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return std::string("no_new_privs: ") + std::strerror(errno);
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0)
        return std::string("seccomp: ") + std::strerror(errno);
    return {};
#else
    return "no system-call filter for this processor";
#endif
}

bool SetLimit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    return setrlimit(resource, &limit) == 0;
}

}  // namespace

bool CanCapAddressSpace() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

namespace {

// Descriptors the sanitizers' own checks make for a moment (a pipe to test whether memory can be read).
int SanitizerDescriptors() {
    return CanCapAddressSpace() ? 0 : 2;
}

}  // namespace

std::string EnterDecodeSandbox(uint64_t memoryBytes, int highestFd) {
    if (memoryBytes > 0 && CanCapAddressSpace() && !SetLimit(RLIMIT_AS, memoryBytes, memoryBytes))
        return std::string("memory limit: ") + std::strerror(errno);
    if (!SetLimit(RLIMIT_CORE, 0, 0)) return std::string("core limit: ") + std::strerror(errno);
    if (!SetLimit(RLIMIT_FSIZE, 0, 0)) return std::string("file size limit: ") + std::strerror(errno);
    // Descriptors count from 0, so keeping descriptor 3 as the highest allows 4, plus the
    // sanitizer's 2 in such a build.
    const auto descriptors = static_cast<rlim_t>(highestFd + 1 + SanitizerDescriptors());
    if (!SetLimit(RLIMIT_NOFILE, descriptors, descriptors))
        return std::string("descriptor limit: ") + std::strerror(errno);
    return InstallSyscallFilter();
}

void LimitProcessorTimeFromNow(int64_t micros) {
    rusage usage{};
    rlimit limit{};
    if (getrusage(RUSAGE_SELF, &usage) != 0 || getrlimit(RLIMIT_CPU, &limit) != 0) return;
    // Whole seconds of user plus system time, with fractions dropped and one second added: 2.7 s
    // user and 0.4 s system give 2 + 0 + 1 = 3.
    const auto used =
        static_cast<int64_t>(usage.ru_utime.tv_sec) + static_cast<int64_t>(usage.ru_stime.tv_sec) + 1;
    // Another second rounds the budget up: 1,500,000 microseconds on top of 3 used gives a soft
    // limit of 3 + 1 + 1 = 5 s.
    const rlim_t soft = static_cast<rlim_t>(used + micros / 1'000'000 + 1);
    // A soft limit above the hard one would be refused, so the limit stays as it is.
    if (limit.rlim_max != RLIM_INFINITY && soft > limit.rlim_max) return;
    limit.rlim_cur = soft;
    setrlimit(RLIMIT_CPU, &limit);
}

}  // namespace plat
