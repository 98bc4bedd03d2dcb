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

// The columns [first, end) of a picture row that changed; empty: none.
struct RowSpan {
  int first = 0, end = 0;
  bool empty() const { return end <= first; }
};

struct Picture {
  enum class Kind { text, graphics } kind = Kind::graphics;
  // graphics: width x height pixels, 0xRRGGBB, at the adapter's native size
  // (640x350, 640x200, 720x348, 320x200). Hercules pixels are 0xFFFFFF/0.
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  bool hercules = false;
  TextScreen text{};
  // Kept by a picture brought up to date from call to call (the window's):
  // the video memory each group of pixels was last made from, and the
  // colours it was made with (EGA: the four planes of 8 pixels, 80 a row).
  // Groups whose memory is as it was are not made again. Empty: not known.
  std::vector<uint32_t> made_from;
  std::vector<uint32_t> made_with;
};

} // namespace pc
