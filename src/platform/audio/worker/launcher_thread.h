#pragma once
// The thread the decode worker is started from. A worker is tied to its parent by the parent-death signal,
// and Linux counts the thread that started a process as its parent: started from a passing thread (a
// loader thread that ends, a test's thread), the worker would be killed when that thread ends. Started
// from here, it is killed only when this thread ends: with its DecodeWorker, or with the player.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace plat {

class LauncherThread {
public:
    LauncherThread() = default;
    /// Ends the thread (after the task it runs, if any).
    ~LauncherThread();
    LauncherThread(const LauncherThread&) = delete;
    LauncherThread& operator=(const LauncherThread&) = delete;

    /// Runs `task` on the thread (started with the first task) and returns when it is done. Callers on
    /// several threads are served one at a time.
    void Run(const std::function<void()>& task);

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<void()>* task_ = nullptr;  // the caller's, while it waits in Run
    bool done_ = false;
    bool ending_ = false;
    std::mutex callers_;
    std::thread thread_;
};

}  // namespace plat
