// Drives the video adapters the way the programs do: register writes through
// the ports and byte accesses to video memory, addressed segment:offset.
#pragma once
#include <cstdint>

#include <gtest/gtest.h>

#include "pc/video.h"

namespace video_test {

inline void out(uint16_t port, uint8_t value) {
  EXPECT_TRUE(pc::video::port_out(port, value));
}

inline uint8_t peek(uint16_t segment, uint16_t offset) {
  uint8_t value = 0;
  pc::video::read(segment * 16u + offset, value);
  return value;
}

inline void poke(uint16_t segment, uint16_t offset, uint8_t value) {
  pc::video::write(segment * 16u + offset, value);
}

inline void gc(uint8_t index, uint8_t value) {
  out(0x3CE, index);
  out(0x3CF, value);
}

inline void map_mask(uint8_t planes) {
  out(0x3C4, 2);
  out(0x3C5, planes);
}

// The colour of one EGA pixel, read plane by plane through Read Map Select.
inline int ega_pixel(int x, int y) {
  int colour = 0;
  for (int plane = 0; plane < 4; ++plane) {
    gc(4, static_cast<uint8_t>(plane));
    uint8_t byte = peek(0xA000, static_cast<uint16_t>(y * 80 + x / 8));
    colour |= (byte >> (7 - x % 8) & 1) << plane;
  }
  gc(4, 0);
  return colour;
}

inline uint32_t pixel(const pc::Picture &picture, int x, int y) {
  return picture.pixels[y * picture.width + x];
}

} // namespace video_test
