/*
 * Runs tasks on one long-lived thread. Run publishes a pointer to the caller's task under mutex_,
 * and callers_ keeps other callers out. Loop wakes on changed_, runs the task and sets done_. The
 * destructor sets ending_ and joins.
 */
#include "platform/audio/worker/launcher_thread.h"

namespace plat {

LauncherThread::~LauncherThread() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void LauncherThread::Run(const std::function<void()>& task) {
    std::lock_guard caller(callers_);
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    task_ = &task;
    done_ = false;
    changed_.notify_all();
    changed_.wait(lock, [this] { return done_; });
    task_ = nullptr;
}

void LauncherThread::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return ending_ || (task_ != nullptr && !done_); });
        if (ending_) return;
        const std::function<void()>* task = task_;
        // The task runs with mutex_ released. task_ stays valid because its caller is blocked in
        // Run until done_ is set.
        lock.unlock();
        (*task)();
        lock.lock();
        done_ = true;
        changed_.notify_all();
    }
}

}  // namespace plat
