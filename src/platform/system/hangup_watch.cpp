/*
 * Installs a SIGHUP handler only while the signal still has its default handling; the handler sets
 * one process-wide flag. TakeRequest reads and clears that flag, and the destructor puts the
 * default back.
 */
#include "platform/system/hangup_watch.h"

#include <signal.h>

#include <csignal>

namespace plat {

namespace {

// A signal handler can only leave a mark; the one process-wide SIGHUP needs one process-wide mark.
volatile std::sig_atomic_t hangupReceived = 0;

void OnHangup(int) {
    hangupReceived = 1;
}

}  // namespace

HangupWatch::HangupWatch() {
    struct sigaction current {};
    if (::sigaction(SIGHUP, nullptr, &current) != 0) return;
    // A handler set with SA_SIGINFO, or one that ignores the signal or is a function, belongs to
    // someone else and is left alone.
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
    struct sigaction ours {};
    ours.sa_handler = OnHangup;
    sigemptyset(&ours.sa_mask);
    // With SA_RESTART, system calls interrupted by SIGHUP resume instead of failing with EINTR.
    ours.sa_flags = SA_RESTART;
    hangupReceived = 0;
    installed_ = ::sigaction(SIGHUP, &ours, nullptr) == 0;
}

HangupWatch::~HangupWatch() {
    if (!installed_) return;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGHUP, &fallback, nullptr);
}

bool HangupWatch::TakeRequest() {
    if (!installed_ || hangupReceived == 0) return false;
    hangupReceived = 0;
    return true;
}

}  // namespace plat
