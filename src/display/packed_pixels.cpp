// Hercules and CGA: video memory holds the pixels themselves, two bits to a
// logical unit. Sprites are XORed in as they are (on CGA each bit pair is a
// colour), text and fills are ANDed with the colour pattern.
#include "display/backends.h"
#include "display/tables.h"
#include "pc/pc.h"

uint8_t g_colour_pattern = 0x00;

void select_colour_pattern(uint8_t colour) {
  g_draw_colour = colour;
  switch (colour) {
  case 0:
    g_colour_pattern = 0x00;
    break;
  case 2:
  case 12:
    g_colour_pattern = 0xAA;
    break;
  case 3:
  case 14:
  case 15:
    g_colour_pattern = 0xFF;
    break;
  default: // only sprites follow, and they carry their own colours
    break;
  }
}

void packed_draw_sprite(const Sprite &sprite, int16_t x, int16_t y) {
  int shift = unit_shift(x);
  int column = unit_byte(x);
  const uint8_t *pixels = sprite.pixels;
  for (int r = 0; r < sprite.height; ++r) {
    uint16_t address = static_cast<uint16_t>(row_offset(y + r) + column);
    for (int i = 0; i < sprite.width; ++i, ++address) {
      int v = *pixels++;
      // v rotated right in 16 bits: its low byte lands at address, the bits
      // shifted out in the high byte at address + 1.
      uint16_t rotated = static_cast<uint16_t>((v >> shift) | ((v << (8 - shift)) & 0xFF) << 8);
      pc::pokew(g_video_segment, address, pc::peekw(g_video_segment, address) ^ rotated);
    }
  }
}

void packed_draw_opaque(const Sprite &sprite, int16_t column, int16_t y) {
  const uint8_t *pixels = sprite.pixels;
  for (int r = 0; r < sprite.height; ++r) {
    uint16_t address = static_cast<uint16_t>(row_offset(y + r) + column);
    for (int i = 0; i < sprite.width; ++i, ++address)
      pc::poke(g_video_segment, address, *pixels++ & g_colour_pattern);
  }
}

void packed_draw_ground_band() {
  int top = v(330, 180);
  for (int block_row = 0; block_row < kGroundBlockRows; ++block_row) {
    const uint8_t *pixels = kGroundBlock.pixels;
    for (int r = 0; r < kGroundBlock.height; ++r) {
      uint16_t address = row_offset(top + 2 * block_row + r);
      for (int column = 0; column < g_row_bytes; ++column, ++address)
        pc::poke(g_video_segment, address, pixels[column % 2]);
      pixels += kGroundBlock.width;
    }
  }
}

void packed_plot_pixel(int16_t x, int16_t y) {
  uint16_t address = static_cast<uint16_t>(row_offset(y) + unit_byte(x));
  int old = pc::peek(g_video_segment, address);
  int mask = unit_mask(x);
  pc::poke(g_video_segment, address, static_cast<uint8_t>(old ^ (mask & (g_colour_pattern ^ old))));
}

void packed_xor_unit(int16_t x, int16_t y) {
  uint16_t address = static_cast<uint16_t>(row_offset(y) + unit_byte(x));
  pc::poke(g_video_segment, address, pc::peek(g_video_segment, address) ^ unit_mask(x));
}
