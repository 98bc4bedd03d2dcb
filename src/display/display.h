// The display operations of play mode: one interface, four back-ends
// (EGA 640x350, EGA 640x200, Hercules, CGA) chosen by the build.
#pragma once
#include <cstdint>

#include "display/build.h"

// Width in bytes (4 logical units each), height in rows, then width x height
// pixel bytes, most significant bit leftmost.
struct Sprite {
  uint8_t width;
  uint8_t height;
  const uint8_t *pixels;
};

// The current colour (EGA index 0..15) as set_draw_colour last chose it.
extern uint8_t g_draw_colour;

void set_graphics_mode();
void set_text_mode();
void set_draw_colour(uint8_t colour);
void draw_sprite(const Sprite &sprite, int16_t x, int16_t y);
void draw_opaque(const Sprite &sprite, int16_t column, int16_t y);
void fill_rows(int16_t first, int16_t end);
void draw_ground_band();
void plot_pixel(int16_t x, int16_t y);
void draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
void draw_rectangle(int16_t left, int16_t top, int16_t right, int16_t bottom);
// The landscape unit: XOR of one unit, on EGA in the current colour (the
// caller selects colour 14 with set_draw_colour first), on Hercules and CGA
// the unit mask itself, whatever the colour.
void xor_landscape_unit(int16_t x, int16_t y);
// BIOS background colour (CGA; a call without visible effect on Hercules,
// nothing on EGA), and the background byte set at each graphics mode set.
void set_background(uint8_t value);
extern uint8_t g_background_byte;
