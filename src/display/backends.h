// The drawing code behind the display operations: the EGA's planes through
// its graphics controller, and the packed pixels of Hercules and CGA, where
// video memory holds the bits themselves.
#pragma once
#include <cstdint>

#include "display/display.h"

inline bool is_ega() {
  return g_build.adapter == DisplayAdapter::ega_hi || g_build.adapter == DisplayAdapter::ega_lo;
}

// EGA graphics controller.
constexpr uint16_t kGcIndexPort = 0x3CE;
constexpr uint16_t kGcDataPort = 0x3CF;
constexpr uint8_t kGcEnableSetReset = 1;
constexpr uint8_t kGcFunctionSelect = 3;
constexpr uint8_t kGcBitMask = 8;
constexpr uint8_t kGcFunctionXor = 0x18;
constexpr uint8_t kGcFunctionReplace = 0x00;

void ega_set_graphics_mode();
void ega_set_draw_colour(uint8_t colour);
void ega_draw_sprite(const Sprite &sprite, int16_t x, int16_t y);
void ega_draw_opaque(const Sprite &sprite, int16_t column, int16_t y);
void ega_draw_ground_band();
void ega_plot_pixel(int16_t x, int16_t y);

void hercules_set_graphics_mode();
void cga_set_graphics_mode();

// Hercules and CGA: the current colour is a pattern byte.
extern uint8_t g_colour_pattern;
void select_colour_pattern(uint8_t colour);
void packed_draw_sprite(const Sprite &sprite, int16_t x, int16_t y);
void packed_draw_opaque(const Sprite &sprite, int16_t column, int16_t y);
void packed_draw_ground_band();
void packed_plot_pixel(int16_t x, int16_t y);
void packed_xor_unit(int16_t x, int16_t y);

// The ground band's block: 2 bytes by 2 rows of 0x55, the right pixel of
// every unit lit; 7 block rows from the ground line down.
inline constexpr uint8_t kGroundBlockPixels[4] = {0x55, 0x55, 0x55, 0x55};
inline constexpr Sprite kGroundBlock = {2, 2, kGroundBlockPixels};
constexpr int kGroundBlockRows = 7;
