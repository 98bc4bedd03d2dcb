// Text blinks as on a VGA: the cursor every 8 frames, blinking characters
// every 16, at 70 frames a second; counted from the moment the host began
// to pace the machine, so every host shows the same phases.
#pragma once
#include <chrono>

namespace host {

struct BlinkPhases {
  bool characters_on = true;
  bool cursor_on = true;
};

inline BlinkPhases blink_phases(std::chrono::nanoseconds since) {
  using namespace std::chrono_literals;
  return {since / 229ms % 2 == 0, since / 114ms % 2 == 0};
}

} // namespace host
