/*
 * Sizes, places and paints a box of text lines over a picture area. overlay_rect works out the
 * size from the widest line and the line count in font dots, plus padding, times a scale, and
 * places the box. draw_overlay fills the band with a frame one scaled dot thick. It then paints
 * every glyph enlarged by the scale, the first line in the box's ink.
 */
#include "host/picture/overlay_box.h"

#include <algorithm>

namespace host {

namespace {

constexpr uint32_t kBand = 0x101018, kFrame = 0x8080A0, kText = 0xD0D0D0;
constexpr int kPad = 4; // font dots around the lines

// Width in characters: each byte is one code page 437 glyph.
int widest(const OverlayBox &box) {
  size_t w = 0;
  for (const std::string &line : box.lines)
    w = std::max(w, line.size());
  return static_cast<int>(w);
}

// Larger on a larger picture; the middle box (a long list) stays small.
int dots_scale(const OverlayBox &box, int area_w) {
  // An area 1280 wide gives scale 2; 1920 or wider gives 3; under 1280 gives 1.
  return box.place == OverlayBox::Place::middle ? 1 : std::clamp(area_w / 640, 1, 3);
}

} // namespace

Rect overlay_rect(const OverlayBox &box, const Font &font, int area_w, int area_h) {
  int scale = dots_scale(box, area_w);
  Rect rect;
  rect.w = (widest(box) * font.width + 2 * kPad) * scale;
  rect.h = (static_cast<int>(box.lines.size()) * font.height + 2 * kPad) * scale;
  // An area 480 high gives a margin of 15 rows from the top and the right edge.
  int margin = area_h / 32;
  switch (box.place) {
  case OverlayBox::Place::top: // below the status line and a timer
    rect.x = (area_w - rect.w) / 2, rect.y = area_h / 5;
    break;
  case OverlayBox::Place::top_right:
    rect.x = area_w - rect.w - margin, rect.y = margin;
    break;
  case OverlayBox::Place::middle:
    rect.x = (area_w - rect.w) / 2, rect.y = (area_h - rect.h) / 2;
    break;
  }
  return rect;
}

Rect draw_overlay(const OverlayBox &box, const Font &font, uint32_t *origin, int pitch, int area_w,
                  int area_h) {
  Rect rect = overlay_rect(box, font, area_w, area_h);
  int scale = dots_scale(box, area_w);
  // A box that does not fit whole is not drawn at all, rather than clipped.
  if (font.width == 0 || box.lines.empty() || rect.x < 0 || rect.y < 0 ||
      rect.x + rect.w > area_w || rect.y + rect.h > area_h)
    return {}; // no room
  uint32_t *top = origin + static_cast<size_t>(rect.y) * pitch + rect.x;
  for (int y = 0; y < rect.h; ++y)
    for (int x = 0; x < rect.w; ++x) {
      bool edge = y < scale || y >= rect.h - scale || x < scale || x >= rect.w - scale;
      top[static_cast<size_t>(y) * pitch + x] = edge ? kFrame : kBand;
    }
  for (size_t row = 0; row < box.lines.size(); ++row) {
    const std::string &line = box.lines[row];
    uint32_t ink = row == 0 ? box.ink : kText;
    uint32_t *at =
        top + static_cast<size_t>((kPad + static_cast<int>(row) * font.height) * scale) * pitch +
        kPad * scale;
    // Each font dot becomes a scale by scale square: x / scale and y / scale pick the dot.
    for (size_t i = 0; i < line.size(); ++i)
      for (int y = 0; y < font.height * scale; ++y)
        for (int x = 0; x < font.width * scale; ++x)
          if (font.dot(static_cast<uint8_t>(line[i]), x / scale, y / scale))
            at[static_cast<size_t>(y) * pitch + static_cast<int>(i) * font.width * scale + x] = ink;
  }
  return rect;
}

} // namespace host
