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

struct Clock {
  Time now = 0;
  // Before this moment nothing is due (no tick boundary, no host poll, no
  // interrupt pending), so an access only moves the clock. 0 while
  // something is.
  Time next_event = 0;
};
inline constinit Clock g_clock;

} // namespace bus

inline Time now() {
  return bus::g_clock.now;
}

} // namespace pc
