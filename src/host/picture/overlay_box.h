// A box of text lines the host draws over its picture: an achievement's
// banner, the list of achievements, the split timer. Like the controller's
// strip, never in the adapter's memory, so captures and videos never show
// it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/picture/font.h"
#include "host/picture/scaler.h"

namespace host {

struct OverlayBox {
  // top: centred, a fifth of the way down; top_right: in the corner.
  enum class Place : uint8_t { top, top_right, middle } place = Place::top;
  std::vector<std::string> lines; // code page 437, as drawn
  uint32_t ink = 0xF0D040;        // the first line's; the others are lighter grey

  bool operator==(const OverlayBox &) const = default;
};

// Where the box goes in a picture area of w x h (relative to it).
Rect overlay_rect(const OverlayBox &box, const Font &font, int area_w, int area_h);

// Draws the box into the pixels (0x00RRGGBB, `pitch` apart) of a picture
// area of w x h whose top left is `origin`. Returns the rectangle drawn,
// relative to the area (empty when it does not fit).
Rect draw_overlay(const OverlayBox &box, const Font &font, uint32_t *origin, int pitch, int area_w,
                  int area_h);

} // namespace host
