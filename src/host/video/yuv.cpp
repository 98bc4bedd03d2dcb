/*
 * Converts 0x00RRGGBB pixels two rows at a time: each pair of source rows fills two rows of luma
 * and one row each of U and V, and each chroma sample comes from the sum of a 2x2 block.
 */
#include "host/video/yuv.h"

#include <cstddef>

namespace host::video {

namespace {

// BT.709 in 14-bit fixed point, scaled to the limited range (219 and 224
// steps of 255).
constexpr int kYr = 2992, kYg = 10064, kYb = 1016;
constexpr int kUr = -1649, kUg = -5547, kUb = 7196;
constexpr int kVr = 7196, kVg = -6536, kVb = -660;

inline int red(uint32_t p) {
  return static_cast<int>(p >> 16 & 0xFF);
}
inline int green(uint32_t p) {
  return static_cast<int>(p >> 8 & 0xFF);
}
inline int blue(uint32_t p) {
  return static_cast<int>(p & 0xFF);
}

// Adding 16 << 14 puts black at 16, and 1 << 13 rounds. Black gives 16; white gives (255 × 14072 +
// 270336) >> 14 = 235, since the three weights sum to 14072.
inline uint8_t luma(uint32_t p) {
  return static_cast<uint8_t>(
      (kYr * red(p) + kYg * green(p) + kYb * blue(p) + (16 << 14) + (1 << 13)) >> 14);
}

} // namespace

void rgb_to_yuv420(const uint32_t *pixels, int pitch, int width, int height, const YuvPlanes &out) {
  for (int y = 0; y < height; y += 2) {
    const uint32_t *top = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
    const uint32_t *bottom = top + pitch;
    uint8_t *y0 = out.y + static_cast<std::ptrdiff_t>(y) * out.y_pitch;
    uint8_t *y1 = y0 + out.y_pitch;
    uint8_t *u = out.u + static_cast<std::ptrdiff_t>(y / 2) * out.u_pitch;
    uint8_t *v = out.v + static_cast<std::ptrdiff_t>(y / 2) * out.v_pitch;
    for (int x = 0; x < width; ++x) {
      y0[x] = luma(top[x]);
      y1[x] = luma(bottom[x]);
    }
    for (int x = 0; x < width / 2; ++x) {
      uint32_t a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
      int r = red(a) + red(b) + red(c) + red(d);
      int g = green(a) + green(b) + green(c) + green(d);
      int bl = blue(a) + blue(b) + blue(c) + blue(d);
      // Four pixels summed: two more bits to shift away.
      u[x] = static_cast<uint8_t>((kUr * r + kUg * g + kUb * bl + (128 << 16) + (1 << 15)) >> 16);
      v[x] = static_cast<uint8_t>((kVr * r + kVg * g + kVb * bl + (128 << 16) + (1 << 15)) >> 16);
    }
  }
}

} // namespace host::video
