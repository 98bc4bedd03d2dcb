// The window's scale and place on the desktop.
#include <gtest/gtest.h>

#include "host/window/screen/window_fit.h"

namespace {

using host::place_window;
using host::ScreenArea;

TEST(WindowFit, ScaleIsTheLargestThatFitsTheUsableArea) {
  struct Case {
    int requested;
    ScreenArea usable;
    int scale;
    bool lowered;
  };
  const Case cases[] = {
      {0, {0, 0, 1920, 1080}, 2, false}, // the default where there is room
      {0, {0, 0, 1920, 990}, 1, false},  // a panel leaves too little height
      {0, {0, 0, 1280, 1000}, 2, false}, // exactly wide enough
      {16, {0, 0, 1920, 1080}, 2, true}, // far too large
      {3, {0, 0, 3840, 2160}, 3, false}, // fits as asked
      {16, {0, 0, 7680, 4320}, 8, true}, // 8 x 480 + title bar = 3880
      {5, {0, 0, 3200, 2440}, 5, false}, // exactly
      {5, {0, 0, 3199, 2440}, 4, true},  // a pixel too narrow
      {2, {0, 0, 800, 600}, 1, true},    // scale 1 even where it does not fit
      {1, {0, 0, 320, 200}, 1, false},   // 1 is never lowered
  };
  for (const Case &c : cases) {
    host::WindowPlacement p = place_window(c.requested, c.usable);
    EXPECT_EQ(p.scale, c.scale) << c.requested << " in " << c.usable.w << "x" << c.usable.h;
    EXPECT_EQ(p.lowered, c.lowered) << c.requested << " in " << c.usable.w << "x" << c.usable.h;
  }
}

TEST(WindowFit, WindowIsPlacedInsideTheUsableArea) {
  // A panel on the left and one at the top of a second screen to the right.
  const ScreenArea areas[] = {
      {0, 0, 1920, 1080}, {64, 0, 1856, 1080}, {1920, 32, 1280, 992}, {0, 0, 800, 600}};
  for (const ScreenArea &usable : areas) {
    for (int requested : {0, 1, 2, 16}) {
      host::WindowPlacement p = place_window(requested, usable);
      int w = 640 * p.scale, h = 480 * p.scale;
      EXPECT_GE(p.x, usable.x);
      EXPECT_GE(p.y - host::kWindowDecoration, usable.y);
      if (w <= usable.w && h + host::kWindowDecoration <= usable.h) {
        EXPECT_LE(p.x + w, usable.x + usable.w);
        EXPECT_LE(p.y + h, usable.y + usable.h);
      }
    }
  }
  host::WindowPlacement centred = place_window(1, {0, 0, 1920, 1080});
  EXPECT_EQ(centred.x, 640);
  EXPECT_EQ(centred.y, 40 + 280);
}

TEST(WindowFit, NoteNamesBothScalesAndTheArea) {
  ScreenArea usable{0, 0, 1920, 1080};
  EXPECT_EQ(host::lowered_scale_note(16, place_window(16, usable), usable),
            "--scale 16 does not fit the screen (1920x1080 usable); using --scale 2");
}

} // namespace
