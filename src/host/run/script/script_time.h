// When a script action happens: TICK, or TICK+MICROSECONDS for a moment
// between two interrupts.
//
// TICK+MICROSECONDS is that much virtual time after the moment interrupt
// TICK is due: TICK x 65536 timer cycles after the start of the run. The
// microseconds may carry up to four decimals, which is exact: one step of
// the virtual clock (1/1193182000 s) is about 0.00084 us, so a time written
// with four decimals reads back as the very same step, and a recording
// replays every key at the safe point it entered at.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "pc/machine.h"

namespace host {

struct ScriptTime {
  uint32_t tick = 0;
  std::optional<pc::Time> after; // virtual time after tick_time(tick)

  bool operator==(const ScriptTime &) const = default;
};

// The moment interrupt `tick` is due.
constexpr pc::Time tick_time(uint32_t tick) {
  return static_cast<pc::Time>(tick) * pc::kTickPeriod;
}

// "TICK" or "TICK+MICROSECONDS" (digits, then at most four decimals).
std::optional<ScriptTime> parse_script_time(const std::string &text);

// The same notation; `after` with four decimals at most, trailing zeros
// dropped.
std::string format_script_time(const ScriptTime &time);

} // namespace host
