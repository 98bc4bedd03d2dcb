// EGA 640x350 and 640x200, 16 colours in four planes. Colour comes from
// Enable Set/Reset (Set/Reset itself stays 0, as the mode set left it): planes
// whose colour bit is 0 get 0, the others the processor's data. With the
// XOR function, data of all ones under the bit mask inverts exactly the
// planes of the colour.
#include "display/backends.h"
#include "display/tables.h"
#include "pc/pc.h"

namespace {

void gc_write(uint8_t index, uint8_t value) {
  pc::out(kGcIndexPort, index);
  pc::out(kGcDataPort, value);
}

// Read loads the latches; writing back ORed with the mask makes the data 1
// wherever the mask lets the write through.
[[gnu::always_inline]] inline void combine(uint16_t address, uint8_t mask) {
  pc::poke(g_video_segment, address, pc::peek(g_video_segment, address) | mask);
}

} // namespace

void ega_set_graphics_mode() {
  pc::bios_set_video_mode(g_build.adapter == DisplayAdapter::ega_hi ? 0x10 : 0x0E);
  g_video_segment = 0xA000;
}

void ega_set_draw_colour(uint8_t colour) {
  g_draw_colour = colour;
  gc_write(kGcEnableSetReset, colour ^ 0x0F);
  gc_write(kGcFunctionSelect, kGcFunctionXor);
}

void ega_draw_sprite(const Sprite &sprite, int16_t x, int16_t y) {
  pc::out(kGcIndexPort, kGcBitMask); // every mask below is one data write
  int shift = unit_shift(x);
  int column = unit_byte(x);
  const uint8_t *pixels = sprite.pixels;
  for (int r = 0; r < sprite.height; ++r) {
    uint16_t address = static_cast<uint16_t>(row_offset(y + r) + column);
    for (int i = 0; i < sprite.width; ++i, ++address) {
      int v = *pixels++;
      uint8_t m1 = static_cast<uint8_t>(v >> shift);
      uint8_t m2 = static_cast<uint8_t>(v << (8 - shift));
      pc::out(kGcDataPort, m1);
      combine(address, m1);
      pc::out(kGcDataPort, m2);
      combine(static_cast<uint16_t>(address + 1), m2);
    }
  }
}

void ega_draw_opaque(const Sprite &sprite, int16_t column, int16_t y) {
  gc_write(kGcBitMask, 0xFF);
  gc_write(kGcFunctionSelect, kGcFunctionReplace);
  const uint8_t *pixels = sprite.pixels;
  for (int r = 0; r < sprite.height; ++r) {
    uint16_t address = static_cast<uint16_t>(row_offset(y + r) + column);
    for (int i = 0; i < sprite.width; ++i, ++address)
      pc::poke(g_video_segment, address, *pixels++);
  }
}

void ega_draw_ground_band() {
  gc_write(kGcEnableSetReset, 7 ^ 0x0F);
  int top = v(330, 180);
  for (int block_row = 0; block_row < kGroundBlockRows; ++block_row)
    for (int column = 0; column < 80; column += 2)
      ega_draw_opaque(kGroundBlock, static_cast<int16_t>(column),
                      static_cast<int16_t>(top + 2 * block_row));
  // Colour 7 was for the band only.
  gc_write(kGcEnableSetReset, g_draw_colour ^ 0x0F);
}

void ega_plot_pixel(int16_t x, int16_t y) {
  uint16_t address = static_cast<uint16_t>(row_offset(y) + unit_byte(x));
  uint8_t mask = unit_mask(x);
  gc_write(kGcBitMask, mask);
  gc_write(kGcEnableSetReset, g_draw_colour ^ 0x0F);
  combine(address, mask);
}
