// The picture, as the adapter sends it to the monitor.
#pragma once
#include <cstdint>
#include <vector>

namespace pc {

struct TextScreen {
  uint16_t cells[80 * 25]; // character | attribute << 8
  bool monochrome;         // MDA-style attributes
  int cursor_column, cursor_row;
  bool cursor_visible;
  uint8_t cursor_start, cursor_end; // scan lines of the cursor shape
};

struct Picture {
  enum class Kind { text, graphics } kind = Kind::graphics;
  // graphics: width x height pixels, 0xRRGGBB, at the adapter's native size
  // (640x350, 640x200, 720x348, 320x200). Hercules pixels are 0xFFFFFF/0.
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  bool hercules = false;
  TextScreen text{};
};

} // namespace pc
