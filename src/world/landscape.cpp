// The range of hills: a height map as long as the world, made by a random
// walk of flat stretches joined by slopes of one row per column, and drawn
// as one XOR dot per screen column.
#include "world/landscape.h"

#include "display/build.h"
#include "display/display.h"
#include "world/game_state.h"
#include "world/helpers.h"

namespace {
constexpr int kMaxPlateau = 30;

// The height at both ends of the map, so the line joins up where it wraps.
int end_height() {
  return v(152, 100);
}
} // namespace

void generate_landscape() {
  const int end = end_height();
  int target = end;
  int current = end;
  unsigned plateau = 0;
  for (int i = 0; i < kWorldSize; ++i) {
    const int columns_left = kWorldSize - i;
    int direction = target < current ? -1 : 1;
    if (target == current) {
      unsigned value;
      do
        value = random_word() & 0xFF;
      while (value >= unsigned(v(205, 100)));
      target = int(value) + 50;
      do
        plateau = random_word() & 0xFF;
      while (plateau < 1 || plateau > kMaxPlateau);
    }
    if (plateau != 0) {
      --plateau;
      direction = 0;
    }
    if (columns_left <= v(150, 75))
      target = end;
    g.height_map[i] = uint8_t(current);
    current += direction;
  }
  g.height_map[kWorldSize] = uint8_t(end);
}

void draw_landscape() {
  set_draw_colour(14);
  int column = g.view_offset;
  for (int16_t x = 0; x < g_build.screen_units; ++x) {
    xor_landscape_unit(x, g.height_map[column]);
    if (++column > kWorldSize)
      column = 0;
  }
}

void scroll_landscape() {
  if (g.scroll_speed == 0)
    return;
  draw_landscape();
  // The end wrap: the remainder is lost, so the line jumps once per circuit.
  int offset = g.view_offset + g.scroll_speed;
  if (offset > kWorldSize)
    offset = 0;
  else if (offset < 0)
    offset = kWorldSize;
  g.view_offset = uint16_t(offset);
  draw_landscape();
}
