/*
 * Turns adapter colour numbers into 0xRRGGBB. Each gun is 0xAA for its colour bit plus 0x55 for
 * intensity, and the EGA functions use the same weights.
 */
#include "pc/palette.h"

namespace pc::video {

const uint8_t kEgaDefaultPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                        0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
const uint8_t kEga200LineDefaultPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                               0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};

uint32_t rgbi_colour(int index) {
  index &= 15;
  // Index 6 takes green 0x55 instead of 0xAA.
  if (index == 6)
    return 0xAA5500;
  int intensity = index & 8 ? 0x55 : 0;
  uint32_t red = (index & 4 ? 0xAA : 0) + intensity;
  uint32_t green = (index & 2 ? 0xAA : 0) + intensity;
  uint32_t blue = (index & 1 ? 0xAA : 0) + intensity;
  return red << 16 | green << 8 | blue;
}

uint32_t ega_colour(uint8_t value) {
  auto gun = [value](int primary_bit, int secondary_bit) -> uint32_t {
    return (value >> primary_bit & 1) * 0xAA + (value >> secondary_bit & 1) * 0x55;
  };
  // e.g. 0x3F gives each gun 0xAA + 0x55 = 0xFF: white.
  return gun(2, 5) << 16 | gun(1, 4) << 8 | gun(0, 3);
}

uint32_t ega_200_line_colour(uint8_t value) {
  // e.g. 0x14: red bit 2 and bit 4 give index 12, 0xFF5555.
  return rgbi_colour((value & 7) | (value & 0x10 ? 8 : 0));
}

} // namespace pc::video
