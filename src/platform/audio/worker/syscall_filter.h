#pragma once
// A seccomp allow-list: the system calls a process may still make, some only with given arguments; every
// other call fails with EPERM, and a call made through another processor's calling convention (x32, 32-bit)
// ends the process. The decode worker installs one so that code running inside it (what an exploit in a
// decoding library would get) can do no more than decode.

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

class SyscallFilter {
public:
    /// Allows the call `nr` whatever its arguments.
    SyscallFilter& Allow(long nr);
    /// Allows `nr` when its argument `arg` (0-5) equals `value`. Only the argument's low 32 bits are
    /// compared: every argument narrowed here (descriptors, process ids, flags) is an int to the kernel.
    SyscallFilter& AllowIfArgEquals(long nr, int arg, uint32_t value);
    /// Allows `nr` when its argument `arg` is at most `value` (low 32 bits, unsigned).
    SyscallFilter& AllowIfArgAtMost(long nr, int arg, uint32_t value);
    /// Allows `nr` when its argument `arg` has none of the bits of `mask` set (low 32 bits).
    SyscallFilter& AllowIfArgLacks(long nr, int arg, uint32_t mask);

    /// Installs the filter on the calling process (with no_new_privs), for good: a process cannot remove a
    /// filter, only add stricter ones. Returns an empty string, or what failed.
    std::string Install() const;

private:
    enum class Test { Any, Equals, AtMost, Lacks };
    struct Rule {
        long nr;
        Test test;
        int arg;
        uint32_t value;
    };
    std::vector<Rule> rules_;
};

}  // namespace plat
