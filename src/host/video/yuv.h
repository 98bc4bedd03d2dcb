// 0x00RRGGBB pixels to the planes of yuv420p as HD video has them (BT.709,
// limited range: black 16, white 235), each chroma sample from the average
// of its 2x2 pixels. Plain integer arithmetic the compiler vectorises: a
// 1440x1080 picture in about a millisecond, several times faster than
// libswscale's generic path for this input.
#pragma once
#include <cstdint>

namespace host::video {

struct YuvPlanes {
  uint8_t *y, *u, *v;
  int y_pitch, u_pitch, v_pitch; // bytes from row to row
};

// `width` and `height` even; `pitch` in pixels.
void rgb_to_yuv420(const uint32_t *pixels, int pitch, int width, int height, const YuvPlanes &out);

} // namespace host::video
