// The strip of characters a controller types with while the program waits
// for a line of text: drawn by the host over its picture, never into the
// adapter's memory, so captures and videos do not show it.
#pragma once
#include <cstdint>
#include <string>

#include "host/picture/font.h"
#include "host/picture/scaler.h"

namespace host {

struct TextStrip {
  std::string characters; // code page 437, as drawn
  int selected = 0;
  std::string hint; // a line under them: which button does what

  bool operator==(const TextStrip &) const = default;
};

// Where the strip goes in a picture area of w x h (relative to it): near its
// foot, centred, its dots a whole multiple of the font's.
Rect text_strip_rect(const TextStrip &strip, const Font &font, int area_w, int area_h);

// Draws the strip into the pixels (0x00RRGGBB, `pitch` apart) of a picture
// area of w x h whose top left is `origin`. Returns the rectangle drawn,
// relative to the area.
Rect draw_text_strip(const TextStrip &strip, const Font &font, uint32_t *origin, int pitch,
                     int area_w, int area_h);

} // namespace host
