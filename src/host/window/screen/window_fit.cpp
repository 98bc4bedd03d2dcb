#include "host/window/screen/window_fit.h"

#include <algorithm>

namespace host {

namespace {

bool fits(int scale, const ScreenArea &usable) {
  return 640 * scale <= usable.w && 480 * scale + kWindowDecoration <= usable.h;
}

} // namespace

WindowPlacement place_window(int requested, const ScreenArea &usable) {
  WindowPlacement placement;
  int wanted = requested > 0 ? requested : 2;
  placement.scale = wanted;
  while (placement.scale > 1 && !fits(placement.scale, usable))
    --placement.scale;
  placement.lowered = requested > 0 && placement.scale < requested;
  int w = 640 * placement.scale, h = 480 * placement.scale;
  // Centred in the usable area; a window larger than it (scale 1 on a tiny
  // screen) starts at its top left corner, title bar included.
  placement.x = usable.x + std::max(0, (usable.w - w) / 2);
  placement.y = usable.y + kWindowDecoration + std::max(0, (usable.h - kWindowDecoration - h) / 2);
  return placement;
}

std::string lowered_scale_note(int requested, const WindowPlacement &placement,
                               const ScreenArea &usable) {
  return "--scale " + std::to_string(requested) + " does not fit the screen (" +
         std::to_string(usable.w) + "x" + std::to_string(usable.h) + " usable); using --scale " +
         std::to_string(placement.scale);
}

} // namespace host
