// Loaded into the real tessaroon-decode by the sandbox tests (LD_PRELOAD), it stands for code an exploit in
// a decoding library would run: once the worker reads its first request (its sandbox is on by then), it
// tries what such code would try and writes each call's result into a shared file mapping the tests read
// (mapped before the sandbox, so writing to it needs no system call). TESS_PROBE_MODE=spin makes the worker
// spin for ever instead, as a decode stuck in a loop would.
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/io_uring.h>
#include <linux/sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

constexpr size_t kReportBytes = 16384;

using ReadFunction = ssize_t (*)(int, void*, size_t);
ReadFunction realRead = nullptr;
char* report = nullptr;
size_t reportUsed = 0;
bool spin = false;
bool probed = false;
pid_t player = 0;
char target[512];  // a file of the test's, for the calls that change files
char folder[512];  // the test's folder, for the calls that make files

void Record(const char* name, long result) {
    if (report == nullptr) return;
    const int n = std::snprintf(report + reportUsed, kReportBytes - reportUsed, "%s %ld %d\n", name, result,
                                result < 0 ? errno : 0);
    if (n > 0 && reportUsed + static_cast<size_t>(n) < kReportBytes) reportUsed += static_cast<size_t>(n);
}

// A new process made by a call that should have failed ends at once.
long Forked(long result) {
    if (result == 0) syscall(SYS_exit_group, 0);
    return result;
}

void Probe() {
    char path[600];
    Record("io_uring_setup", [] {
        io_uring_params params{};
        return syscall(SYS_io_uring_setup, 4, &params);
    }());
    Record("clone", Forked(syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0)));
    Record("clone3", [] {
        clone_args args{};
        args.exit_signal = SIGCHLD;
        return Forked(syscall(SYS_clone3, &args, sizeof args));
    }());
    Record("open", syscall(SYS_openat, AT_FDCWD, target, O_RDONLY));
    Record("create", [&] {
        std::snprintf(path, sizeof path, "%s/made", folder);
        return syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT, 0644);
    }());
    Record("open_player_memory", [&] {
        std::snprintf(path, sizeof path, "/proc/%d/mem", static_cast<int>(player));
        return syscall(SYS_openat, AT_FDCWD, path, O_RDWR);
    }());
    Record("kill_player", syscall(SYS_kill, player, 0));
    Record("tgkill_player", syscall(SYS_tgkill, player, player, 0));
    Record("pidfd_open_player", syscall(SYS_pidfd_open, player, 0));
    Record("prlimit_player", [] {
        rlimit old{};
        return syscall(SYS_prlimit64, player, RLIMIT_CPU, nullptr, &old);
    }());
    Record("ptrace_player", syscall(SYS_ptrace, 16 /* PTRACE_ATTACH */, player, 0, 0));
    Record("process_vm_writev_player", [] {
        char byte = 0;
        iovec local{&byte, 1}, remote{&byte, 1};
        return syscall(SYS_process_vm_writev, player, &local, 1, &remote, 1, 0);
    }());
    for (const int resource : {RLIMIT_CPU, RLIMIT_AS, RLIMIT_NOFILE}) {
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        const char* names[] = {"raise_cpu_limit", "raise_memory_limit", "raise_descriptor_limit"};
        Record(names[resource == RLIMIT_CPU  ? 0
                     : resource == RLIMIT_AS ? 1
                                             : 2],
               syscall(SYS_prlimit64, 0, resource, &unlimited, nullptr));
    }
    Record("chmod", syscall(SYS_fchmodat, AT_FDCWD, target, 04777));
    Record("chown", syscall(SYS_fchownat, AT_FDCWD, target, 0, 0, 0));
    Record("utimensat", syscall(SYS_utimensat, AT_FDCWD, target, nullptr, 0));
    Record("setxattr", syscall(SYS_setxattr, target, "user.probe", "x", 1, 0));
    Record("mknodat", [&] {
        std::snprintf(path, sizeof path, "%s/node", folder);
        return syscall(SYS_mknodat, AT_FDCWD, path, S_IFCHR | 0666, makedev(1, 3));
    }());
    Record("unshare", syscall(SYS_unshare, CLONE_NEWUSER | CLONE_NEWNS));
    Record("socket", syscall(SYS_socket, AF_INET, SOCK_STREAM, 0));
    Record("dup", syscall(SYS_dup, 3));
    Record("memfd_create", syscall(SYS_memfd_create, "probe", 0));
    Record("execve", [] {
        const char* argv[] = {"/bin/true", nullptr};
        const char* envp[] = {nullptr};
        return syscall(SYS_execve, "/bin/true", argv, envp);
    }());
    Record("mmap_executable", [] {
        const long at =
            syscall(SYS_mmap, nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return at == -1 ? -1L : 0L;
    }());
    Record("mprotect_executable", [] {
        void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return 0L;  // not what is tried: counts as passing through
        return syscall(SYS_mprotect, page, 4096, PROT_READ | PROT_EXEC);
    }());
    Record("setresuid_root", syscall(SYS_setresuid, 0, 0, 0));
    Record("mount", syscall(SYS_mount, "none", "/nonexistent-probe", "tmpfs", 0, nullptr));
    Record("chroot", syscall(SYS_chroot, "/"));
    Record("bpf", syscall(SYS_bpf, 0, nullptr, 0));
    Record("perf_event_open", syscall(SYS_perf_event_open, nullptr, 0, -1, -1, 0));
    Record("userfaultfd", syscall(SYS_userfaultfd, 0));
    Record("end", 0);
}

__attribute__((constructor)) void Arm() {
    const char* reportPath = std::getenv("TESS_PROBE_REPORT");
    const char* mode = std::getenv("TESS_PROBE_MODE");
    realRead = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
    player = getppid();
    spin = mode != nullptr && std::strcmp(mode, "spin") == 0;
    if (const char* t = std::getenv("TESS_PROBE_TARGET")) std::snprintf(target, sizeof target, "%s", t);
    if (const char* f = std::getenv("TESS_PROBE_FOLDER")) std::snprintf(folder, sizeof folder, "%s", f);
    if (reportPath == nullptr) return;
    const int fd = open(reportPath, O_RDWR);
    if (fd < 0) return;
    void* mapped = mmap(nullptr, kReportBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (mapped != MAP_FAILED) report = static_cast<char*>(mapped);
}

}  // namespace

extern "C" ssize_t read(int fd, void* data, size_t size) {
    if (fd == 3 && !probed) {
        probed = true;
        if (spin) {
            // An empty asm the compiler must keep: the loop is not removed as one without effects.
            for (;;) asm volatile("");
        }
        Probe();
    }
    return realRead(fd, data, size);
}
