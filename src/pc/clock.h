// Virtual time and the machine's one clock. Every card reads the time from
// here; only the board (machine.cpp) and the processor's bus cycles (pc.h)
// move it.
#pragma once
#include <cstdint>

namespace pc {

// Virtual time: thousandths of a PIT input cycle (1193182 cycles a second),
// so that every cost is an exact integer.
using Time = uint64_t;
constexpr uint64_t kPitHz = 1193182;
constexpr Time kTimePerCycle = 1000;
constexpr Time kTimePerSecond = kPitHz * kTimePerCycle;
constexpr Time kTickPeriod = 65536 * kTimePerCycle; // interrupt 8, ~18.2 Hz
constexpr Time kDelayIterationCost = 1193;          // one busy-loop iteration, ~1 us

namespace bus {

// The clock counts down to its next event. Up to `last_quiet`, the moment
// before that event, nothing is due (no tick boundary, no host poll, no
// interrupt pending), so an access only takes its cost off `left`, the
// time that may still pass: a subtraction, and a test of the sign. The time
// now is last_quiet - left.
struct Clock {
  Time last_quiet = ~Time{0};
  int64_t left = 0;
};
inline constinit Clock g_clock;

} // namespace bus

inline Time now() {
  return bus::g_clock.last_quiet - static_cast<Time>(bus::g_clock.left);
}

namespace bus {

// Moves the clock to `time`; the next event stays.
inline void set_now(Time time) {
  g_clock.left = static_cast<int64_t>(g_clock.last_quiet - time);
}
// The next event from now on (0: one is due now); the time stays.
inline void set_next_event(Time event) {
  Time time = now();
  g_clock.last_quiet = event - 1;
  g_clock.left = static_cast<int64_t>(g_clock.last_quiet - time);
}

} // namespace bus
} // namespace pc
