// The run time of one of this process's threads, by its name, as the kernel counts it: for benchmarks
// that measure what a worker thread (the music's feeder) costs while the caller only waits.
#pragma once

#include <dirent.h>

#include <fstream>
#include <string>

// Run time in nanoseconds of the thread named `name` in this process (from /proc/.../schedstat), -1 if none.
inline long long ThreadRunNs(const std::string& name) {
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return -1;
    long long result = -1;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const std::string base = std::string("/proc/self/task/") + e->d_name;
        std::ifstream comm(base + "/comm");
        std::string n;
        std::getline(comm, n);
        if (n != name) continue;
        std::ifstream sched(base + "/schedstat");
        long long ns = -1;
        if (sched >> ns) result = ns;
    }
    closedir(dir);
    return result;
}
