/*
 * SIGTERM and SIGINT are left to one waiting thread: block_stop_signals masks them, and
 * watch_stop_signals sigwaits in a detached thread, sets the shared g_stop flag and runs the
 * callback.
 */
#include "hall/stop_signal.h"

#include <signal.h>

#include <atomic>
#include <thread>

namespace hall {

namespace {

std::atomic<bool> g_stop = false;

sigset_t stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

} // namespace

void block_stop_signals() {
  sigset_t set = stop_signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void watch_stop_signals(std::function<void()> on_stop) {
  std::thread([on_stop = std::move(on_stop)] {
    sigset_t set = stop_signals();
    int signal = 0;
    // sigwait returns nonzero on failure, so it is retried until a signal is taken.
    while (sigwait(&set, &signal) != 0) {
    }
    g_stop = true;
    on_stop();
  }).detach();
}

bool stop_requested() {
  return g_stop;
}

void unblock_signals_in_child() {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

} // namespace hall
