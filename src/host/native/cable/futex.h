// Waits and wakes on a word of memory that two processes may share.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>

namespace host {

// Waits while `word` holds `seen`, until `deadline` at the latest (or a
// wake, or a signal).
void futex_wait(std::atomic<uint32_t> &word, uint32_t seen,
                std::chrono::steady_clock::time_point deadline);
// Wakes every waiter on `word`.
void futex_wake(std::atomic<uint32_t> &word);

} // namespace host
