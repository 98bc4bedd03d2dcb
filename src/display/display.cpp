// The display operations: each goes to the EGA's code or to the packed
// pixel code of Hercules and CGA, by the build.
#include "display/display.h"

#include <array>
#include <cstdlib>

#include "display/backends.h"
#include "display/tables.h"
#include "pc/pc.h"

namespace {
// One row of the widest screen, all bits set: the fill's sprite.
constexpr auto kFullRowPixels = [] {
  // 90 bytes is the widest row: Hercules' 360 units at 4 units a byte; fill_rows draws only the
  // first g_row_bytes of it.
  std::array<uint8_t, 90> row{};
  row.fill(0xFF);
  return row;
}();
} // namespace

// Both EGA adapters share one mode-set routine.
void set_graphics_mode() {
  switch (g_build.adapter) {
  case DisplayAdapter::ega_hi:
  case DisplayAdapter::ega_lo:
    ega_set_graphics_mode();
    break;
  case DisplayAdapter::hercules:
    hercules_set_graphics_mode();
    break;
  case DisplayAdapter::cga:
    cga_set_graphics_mode();
    break;
  }
}

void set_text_mode() {
  pc::bios_set_video_mode(3);
}

void set_draw_colour(uint8_t colour) {
  if (is_ega())
    ega_set_draw_colour(colour);
  else
    select_colour_pattern(colour);
}

void draw_sprite(const Sprite &sprite, int16_t x, int16_t y) {
  if (is_ega())
    ega_draw_sprite(sprite, x, y);
  else
    packed_draw_sprite(sprite, x, y);
}

void draw_opaque(const Sprite &sprite, int16_t column, int16_t y) {
  if (is_ega())
    ega_draw_opaque(sprite, column, y);
  else
    packed_draw_opaque(sprite, column, y);
}

void fill_rows(int16_t first, int16_t end) {
  // A one-row opaque sprite drawn from column 0; rows first to end-1 are filled, and none when end
  // is not above first.
  const Sprite row = {static_cast<uint8_t>(g_row_bytes), 1, kFullRowPixels.data()};
  for (int y = first; y < end; ++y)
    draw_opaque(row, 0, static_cast<int16_t>(y));
}

void draw_ground_band() {
  if (is_ega())
    ega_draw_ground_band();
  else
    packed_draw_ground_band();
}

void plot_pixel(int16_t x, int16_t y) {
  if (is_ega())
    ega_plot_pixel(x, y);
  else
    packed_plot_pixel(x, y);
}

void xor_landscape_unit(int16_t x, int16_t y) {
  if (is_ega())
    ega_plot_pixel(x, y); // in colour 14, which the caller selected
  else
    packed_xor_unit(x, y);
}

void draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  int sx = x1 >= x0 ? 1 : -1;
  int dx = std::abs(x1 - x0);
  int sy = y1 >= y0 ? 1 : -1;
  int dy = std::abs(y1 - y0);
  int x = x0, y = y0;
  int e = 0;
  // Steps one pixel along the longer axis each time, adds the shorter delta to e, and steps the
  // other axis once e passes half the longer delta; both end points are plotted. From (0,0) to
  // (4,2): dx 4, half 2, e goes 2, then 4 (y steps, e back to 0), 2, then 4 again, giving (0,0),
  // (1,0), (2,1), (3,1), (4,2).
  if (dx >= dy) {
    int half = dx / 2;
    for (int i = 0; i <= dx; ++i) {
      plot_pixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
      x += sx;
      e += dy;
      if (e > half) {
        e -= dx;
        y += sy;
      }
    }
  } else {
    int half = dy / 2;
    for (int i = 0; i <= dy; ++i) {
      plot_pixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
      y += sy;
      e += dx;
      if (e > half) {
        e -= dy;
        x += sx;
      }
    }
  }
}

// Each side runs from corner to corner, so every corner is plotted by two lines.
void draw_rectangle(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  draw_line(left, top, right, top);
  draw_line(right, top, right, bottom);
  draw_line(right, bottom, left, bottom);
  draw_line(left, bottom, left, top);
}

// Only the CGA and Hercules path sets BIOS palette register 0; on EGA the call does nothing.
void set_background(uint8_t value) {
  if (!is_ega())
    pc::bios_set_palette(0, value);
}
