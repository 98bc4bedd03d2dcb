// The picture's colours in the video's planes: BT.709 in the limited range,
// as players decode HD video, within one step of the exact formula.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "host/video/yuv.h"

namespace {

struct Yuv {
  double y, u, v;
};

Yuv exact(uint32_t rgb) {
  double r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
  double luma = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  return {16 + luma * 219 / 255, 128 + (b - luma) / 1.8556 * 224 / 255,
          128 + (r - luma) / 1.5748 * 224 / 255};
}

TEST(Yuv, ColoursOfTheAdaptersConvertAsBt709LimitedRange) {
  // Black, white, the EGA's and CGA's colours, the phosphors.
  const uint32_t colours[] = {0x000000, 0xFFFFFF, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000,
                              0xAA00AA, 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55,
                              0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0x33FF66, 0xFFB000};
  for (uint32_t colour : colours) {
    SCOPED_TRACE(colour);
    // A 4x2 picture: the colour on the left block, black on the right.
    const uint32_t pixels[8] = {colour, colour, 0, 0, colour, colour, 0, 0};
    uint8_t y[8], u[2], v[2];
    host::video::rgb_to_yuv420(pixels, 4, 4, 2, {y, u, v, 4, 2, 2});
    Yuv want = exact(colour);
    EXPECT_NEAR(y[0], want.y, 1);
    EXPECT_NEAR(y[5], want.y, 1);
    EXPECT_NEAR(u[0], want.u, 1);
    EXPECT_NEAR(v[0], want.v, 1);
    EXPECT_EQ(y[2], 16);
    EXPECT_EQ(u[1], 128);
    EXPECT_EQ(v[1], 128);
  }
  // A chroma sample is the average of its four pixels.
  const uint32_t mixed[4] = {0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000};
  uint8_t y[4], u[1], v[1];
  host::video::rgb_to_yuv420(mixed, 2, 2, 2, {y, u, v, 2, 1, 1});
  Yuv red = exact(0xFF0000), blue = exact(0x0000FF);
  EXPECT_NEAR(u[0], (red.u + blue.u) / 2, 1);
  EXPECT_NEAR(v[0], (red.v + blue.v) / 2, 1);
}

} // namespace
