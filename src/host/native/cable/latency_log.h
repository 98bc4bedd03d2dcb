// Marks of a key's and a picture's way through the window's host, for
// scripts/measure-latency: with KX_LATENCY_LOG=FILE every process of the
// run appends lines "WHAT SEQ NANOSECONDS PID" (the monotonic clock, which
// both processes share) to FILE. Without it, a mark costs one test.
#pragma once
#include <cstdint>

namespace host {

constexpr const char *kLatencyLogVariable = "KX_LATENCY_LOG";

// Whether this run writes marks.
bool latency_logging();
// The monotonic clock in ns, as the marks give it.
int64_t latency_clock_ns();
// Appends a mark of `what` (a word) numbered `seq`, at `at_ns` (now when 0).
void latency_mark(const char *what, uint64_t seq, int64_t at_ns = 0);

} // namespace host
