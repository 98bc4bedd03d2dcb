/*
 * Wraps the Linux futex syscall: a wait that stops at an absolute steady-clock deadline, and a
 * wake of all waiters.
 */
#include "host/native/cable/futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>

namespace host {

// Shared futexes (not FUTEX_PRIVATE): the other side may be another process.
void futex_wait(std::atomic<uint32_t> &word, uint32_t seen,
                std::chrono::steady_clock::time_point deadline) {
  // FUTEX_WAIT takes a relative timeout, so the time left is computed; when the deadline has
  // passed, the call returns without waiting.
  auto left = deadline - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero())
    return;
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  // For example, 1.5 s left becomes {1, 500000000}.
  timespec timeout{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  syscall(SYS_futex, reinterpret_cast<uint32_t *>(&word), FUTEX_WAIT, seen, &timeout, nullptr, 0);
}

void futex_wake(std::atomic<uint32_t> &word) {
  // INT_MAX wakes every waiter.
  syscall(SYS_futex, reinterpret_cast<uint32_t *>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

} // namespace host
