// Where the window opens and how large: a whole multiple of 640x480 that
// fits the desktop's usable area (panels and docks excluded) with its title
// bar, placed inside that area.
#pragma once
#include <string>

namespace host {

struct ScreenArea {
  int x = 0, y = 0, w = 0, h = 0;
};

struct WindowPlacement {
  int scale = 1;
  int x = 0, y = 0;     // of the window's inside, on the desktop
  bool lowered = false; // the scale asked for did not fit
};

// Room kept above the window for its title bar and frame.
constexpr int kWindowDecoration = 40;

// `requested` 0 is the default: 2 where it fits, else 1. A larger scale
// than fits is lowered to the largest that does (1 at least).
WindowPlacement place_window(int requested, const ScreenArea &usable);

// The one-line note for a lowered scale.
std::string lowered_scale_note(int requested, const WindowPlacement &placement,
                               const ScreenArea &usable);

} // namespace host
