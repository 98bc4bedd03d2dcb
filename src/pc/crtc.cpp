/*
 * Derives the beam's position from virtual time alone, so polled retrace bits change as the clock
 * advances.
 */
#include "pc/crtc.h"

#include "pc/clock.h"

namespace pc::video {

Beam beam_at_now(int line_hz, int lines, int shown) {
  Time line_period = kTimePerSecond / line_hz;
  Time t = now();
  // Whole line periods elapsed since time zero, wrapped to the frame's line count.
  int line = static_cast<int>(t / line_period % lines);
  bool horizontal_retrace = t % line_period >= line_period * 4 / 5;
  bool vertical = line >= shown;
  return {horizontal_retrace || vertical, vertical};
}

} // namespace pc::video
