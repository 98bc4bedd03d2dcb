// Stars: single points scrolling with the jet over a field that repeats every
// screen width.
#include "display/build.h"
#include "display/display.h"
#include "objects/objects.h"
#include "objects/space.h"
#include "objects/space_art.h"
#include "objects/world_reports.h"
#include "world/game_state.h"
#include "world/helpers.h"

namespace {
// update_stars wraps x with a single add or subtract, so x stays within one period only while the
// scroll speed is no larger than the period.
int16_t field_period() {
  return h(319, 359);
}
} // namespace

// update_stars calls this before and after each move, so the first call takes the point off at its
// old place.
void draw_star(int slot) {
  const Star &star = g_stars[slot];
  if (star.x < 0 || star.x > h(319, 359))
    return;
  set_draw_colour(13);
  draw_sprite(kStarSprite[0], star.x, star.y);
}

void init_stars() {
  report_space(g_stars, g_asteroids, g_saucers);
  for (int slot = 0; slot < kStarSlots; ++slot) {
    g_stars[slot].x = random_range(0, field_period());
    g_stars[slot].y = random_range(20, v(330, 180));
    draw_star(slot);
  }
}

void update_stars() {
  for (int slot = 0; slot < kStarSlots; ++slot) {
    Star &star = g_stars[slot];
    draw_star(slot);
    // A star moves against the scroll: with period 319, x 2 and speed 5, x becomes -3 and wraps to
    // 316.
    int x = star.x - g.scroll_speed;
    if (x >= field_period())
      x -= field_period();
    else if (x < 0)
      x += field_period();
    star.x = int16_t(x);
    draw_star(slot);
  }
}
