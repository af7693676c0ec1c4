#include "platform/audio/worker/syscall_filter.h"

#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace plat {

namespace {

#if defined(__x86_64__)
constexpr bool kHasFilterArch = true;
constexpr uint32_t kFilterArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr bool kHasFilterArch = true;
constexpr uint32_t kFilterArch = AUDIT_ARCH_AARCH64;
#else
constexpr bool kHasFilterArch = false;
constexpr uint32_t kFilterArch = 0;
#endif

sock_filter Statement(uint16_t code, uint32_t k) {
    return sock_filter{code, 0, 0, k};
}
sock_filter Jump(uint16_t code, uint32_t k, uint8_t ifTrue, uint8_t ifFalse) {
    return sock_filter{code, ifTrue, ifFalse, k};
}

// Where the low 32 bits of a call's argument lie in seccomp_data.
uint32_t ArgLowWord(int arg) {
    const auto offset = static_cast<uint32_t>(offsetof(seccomp_data, args) + sizeof(uint64_t) * arg);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return offset + sizeof(uint32_t);
#else
    return offset;
#endif
}

constexpr uint32_t kAllow = SECCOMP_RET_ALLOW;
constexpr uint32_t kRefuse = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
constexpr uint32_t kKill = SECCOMP_RET_KILL_PROCESS;

}  // namespace

SyscallFilter& SyscallFilter::Allow(long nr) {
    rules_.push_back({nr, Test::Any, 0, 0});
    return *this;
}
SyscallFilter& SyscallFilter::AllowIfArgEquals(long nr, int arg, uint32_t value) {
    rules_.push_back({nr, Test::Equals, arg, value});
    return *this;
}
SyscallFilter& SyscallFilter::AllowIfArgAtMost(long nr, int arg, uint32_t value) {
    rules_.push_back({nr, Test::AtMost, arg, value});
    return *this;
}
SyscallFilter& SyscallFilter::AllowIfArgLacks(long nr, int arg, uint32_t mask) {
    rules_.push_back({nr, Test::Lacks, arg, mask});
    return *this;
}

std::string SyscallFilter::Install() const {
    if (!kHasFilterArch) return "no system-call filter for this processor";
    std::vector<sock_filter> program;
    program.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
    program.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, kFilterArch, 1, 0));
    program.push_back(Statement(BPF_RET | BPF_K, kKill));
#if defined(__x86_64__)
    // The x32 calls are the same calls under other numbers: nothing here makes them.
    program.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    program.push_back(Jump(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1));
    program.push_back(Statement(BPF_RET | BPF_K, kKill));
#endif
    // Each rule: load the call's number; when it is not the rule's, skip to the next rule. Otherwise allow,
    // or test the argument and allow when it passes, else go on to the next rule (rules for one call are
    // alternatives). A call no rule allows is refused.
    for (const Rule& rule : rules_) {
        std::vector<sock_filter> test;
        switch (rule.test) {
            case Test::Any:
                break;
            case Test::Equals:
                test = {Statement(BPF_LD | BPF_W | BPF_ABS, ArgLowWord(rule.arg)),
                        Jump(BPF_JMP | BPF_JEQ | BPF_K, rule.value, 0, 1)};
                break;
            case Test::AtMost:
                test = {Statement(BPF_LD | BPF_W | BPF_ABS, ArgLowWord(rule.arg)),
                        Jump(BPF_JMP | BPF_JGT | BPF_K, rule.value, 1, 0)};
                break;
            case Test::Lacks:
                test = {Statement(BPF_LD | BPF_W | BPF_ABS, ArgLowWord(rule.arg)),
                        Jump(BPF_JMP | BPF_JSET | BPF_K, rule.value, 1, 0)};
                break;
        }
        program.push_back(Statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        program.push_back(Jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(rule.nr), 0,
                               static_cast<uint8_t>(test.size() + 1)));
        program.insert(program.end(), test.begin(), test.end());
        program.push_back(Statement(BPF_RET | BPF_K, kAllow));
    }
    program.push_back(Statement(BPF_RET | BPF_K, kRefuse));
    if (program.size() > BPF_MAXINSNS) return "the system-call filter is too long";

    const sock_fprog fprog{static_cast<unsigned short>(program.size()), program.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return std::string("no_new_privs: ") + std::strerror(errno);
    // Every thread of the process, not just the caller: a sanitizer's helper thread would otherwise run on
    // unfiltered.
    const long synced = syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &fprog);
    if (synced < 0) return std::string("seccomp: ") + std::strerror(errno);
    if (synced > 0) return "seccomp: thread " + std::to_string(synced) + " could not take the filter";
    return {};
}

}  // namespace plat
