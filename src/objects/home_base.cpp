// The home base where every mission starts and ends, and the target
// indicator that points the shorter way round the world to a target.
#include "objects/home_base.h"

#include "display/build.h"
#include "display/display.h"
#include "objects/ground_reports.h"
#include "objects/home_base_art.h"
#include "objects/objects.h"
#include "world/game_state.h"
#include "world/helpers.h"

int16_t g_hangar_x;
uint16_t g_target_indicator_image;

namespace {
// Half of 12760, the split point point_target_indicator uses to choose between its two arrows.
constexpr int16_t kHalfWorld = 6380;
constexpr uint16_t kIndicatorRing = 2;

int16_t runway_row() {
  return v(329, 179);
}
} // namespace

void draw_hangar() {
  if (g_hangar_x < 0 || g_hangar_x > h(287, 327))
    return;
  set_draw_colour(14);
  draw_sprite(kHangarSprite[0], g_hangar_x, v(311, 161));
}

void draw_runway() {
  if (g.runway_x < 0 || g.runway_x > h(259, 299))
    return;
  set_draw_colour(14);
  draw_sprite(kRunwaySprite[0], g.runway_x, runway_row());
}

void draw_target_indicator() {
  set_draw_colour(15);
  draw_sprite(kIndicatorImages[g_target_indicator_image], h(153, 173), v(333, 183));
}

void init_home_base() {
  report_home_base(g_hangar_x, g_target_indicator_image);
  if (!g.enable.home_base)
    return;
  g_hangar_x = h(59, 79);
  g.runway_x = h(91, 111);
  draw_hangar();
  draw_runway();
}

void update_home_base() {
  // With the jet stopped nothing scrolls, so the erase and redraw pairs are skipped entirely.
  if (!g.enable.home_base || g.scroll_speed == 0)
    return;
  draw_hangar();
  // The hangar is erased at its old x, moved left by the scroll speed and wrapped, then drawn at
  // its new x; the runway repeats the same three steps.
  g_hangar_x = length_wrap(g_hangar_x - g.scroll_speed);
  draw_hangar();
  draw_runway();
  g.runway_x = length_wrap(g.runway_x - g.scroll_speed);
  draw_runway();
}

// Counts as landed only when scrolling has stopped and the jet's box meets the runway's 60 by 1
// strip at runway_row.
bool landed_on_runway() {
  return g.scroll_speed == 0 && hits_player(g.runway_x, runway_row(), 60, 1);
}

void init_target_indicator() {
  if (!g.enable.target_indicator)
    return;
  g_target_indicator_image = kIndicatorRing;
  draw_target_indicator();
}

// The old image is erased before the new one is chosen. An on-screen x shows the ring; otherwise x
// at most 6380 picks image 0 and anything larger picks 1. For example, x 3000 gives 0 and x 9000
// gives 1.
void point_target_indicator(int16_t x) {
  if (!g.enable.target_indicator)
    return;
  draw_target_indicator();
  if (on_screen(x))
    g_target_indicator_image = kIndicatorRing;
  else
    g_target_indicator_image = x <= kHalfWorld ? 0 : 1;
  draw_target_indicator();
}
