// Colours as the monitors of the adapters show them, as 0xRRGGBB.
#pragma once
#include <cstdint>

namespace pc::video {

// A 4-bit RGBI colour (bit 3 intensity, 2 red, 1 green, 0 blue) on a CGA
// style monitor, which turns dark yellow (6) into brown.
uint32_t rgbi_colour(int index);

// A 6-bit EGA palette value on the enhanced colour display in 350-line
// mode: bits 5..3 secondary red, green, blue (one third), bits 2..0 primary
// red, green, blue (two thirds).
uint32_t ega_colour(uint8_t value);

// The same value on a monitor in 200-line mode, which reads only bits 2..0 as
// RGB and bit 4 as intensity.
uint32_t ega_200_line_colour(uint8_t value);

// Power-on palettes of the EGA attribute controller.
extern const uint8_t kEgaDefaultPalette[16];        // 350-line modes and text
extern const uint8_t kEga200LineDefaultPalette[16]; // 200-line modes

} // namespace pc::video
