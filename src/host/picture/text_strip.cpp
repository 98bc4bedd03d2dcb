/*
 * Lays out and paints a framed band of characters, one of them highlighted, with a hint line under
 * it, into a 0x00RRGGBB pixel area. Both entry points work out the same whole-number scale from
 * the area width, so the rectangle text_strip_rect reports is the one draw_text_strip fills.
 * Painting goes in layers, each over the last: frame and band, then the selection block, then the
 * glyphs, then the hint.
 */
#include "host/picture/text_strip.h"

#include <algorithm>

namespace host {

namespace {

constexpr uint32_t kBand = 0x101018, kFrame = 0x8080A0, kText = 0xE0E0E0;
constexpr uint32_t kSelectedText = 0x000000, kSelected = 0xF0D040, kHint = 0x9090A0;
constexpr int kPad = 4; // font dots around the characters and between the lines
constexpr int kGap = 6; // between two characters: each easy to tell apart

// The strip's width in font dots.
int strip_dots(const TextStrip &strip, const Font &font) {
  // Each character takes a cell of its glyph plus kGap dots, while the hint's characters sit side
  // by side with no gap.
  int characters = static_cast<int>(strip.characters.size()) * (font.width + kGap);
  int hint = static_cast<int>(strip.hint.size()) * font.width;
  // For example, 10 characters of an 8-dot font give 10 * 14 = 140 and a 20-character hint gives
  // 160, so the strip is 160 + 8 = 168 dots wide.
  return std::max(characters, hint) + 2 * kPad;
}

int dots_scale(const TextStrip &strip, const Font &font, int area_w) {
  // The strip aims at four fifths of the area width, in whole multiples, between 1 and 4. For
  // example, a 640-wide area and 168 dots give 512 / 168 = 3.
  return std::clamp(area_w * 4 / 5 / std::max(1, strip_dots(strip, font)), 1, 4);
}

void draw_text(const std::string &text, const Font &font, int scale, uint32_t ink, uint32_t *at,
               int pitch) {
  // Each font dot becomes a scale x scale block, mapped back through x / scale and y / scale. Only
  // set dots are written, so the band shows through around them.
  for (size_t i = 0; i < text.size(); ++i)
    for (int y = 0; y < font.height * scale; ++y)
      for (int x = 0; x < font.width * scale; ++x)
        if (font.dot(static_cast<uint8_t>(text[i]), x / scale, y / scale))
          at[static_cast<size_t>(y) * pitch + static_cast<int>(i) * font.width * scale + x] = ink;
}

} // namespace

Rect text_strip_rect(const TextStrip &strip, const Font &font, int area_w, int area_h) {
  int scale = dots_scale(strip, font, area_w);
  Rect rect;
  rect.w = std::min(area_w, strip_dots(strip, font) * scale);
  // Two text rows and three pads: above the characters, between the rows and below the hint.
  rect.h = std::min(area_h, (2 * font.height + 3 * kPad) * scale);
  rect.x = (area_w - rect.w) / 2;
  // Lifted a sixteenth of the area's height off its foot, and never above its top.
  rect.y = std::max(0, area_h - rect.h - area_h / 16);
  return rect;
}

Rect draw_text_strip(const TextStrip &strip, const Font &font, uint32_t *origin, int pitch,
                     int area_w, int area_h) {
  Rect rect = text_strip_rect(strip, font, area_w, area_h);
  int scale = dots_scale(strip, font, area_w);
  // The min() calls in text_strip_rect shrink the rectangle when the area is too small. A shrunk
  // rectangle means the strip does not fit at this scale, so nothing is drawn and an empty
  // rectangle is returned.
  if (font.width == 0 || rect.w < strip_dots(strip, font) * scale ||
      rect.h < (2 * font.height + 3 * kPad) * scale)
    return {}; // no room
  uint32_t *top = origin + static_cast<size_t>(rect.y) * pitch + rect.x;
  for (int y = 0; y < rect.h; ++y)
    for (int x = 0; x < rect.w; ++x) {
      // The frame is one font dot thick at the current scale.
      bool edge = y < scale || y >= rect.h - scale || x < scale || x >= rect.w - scale;
      top[static_cast<size_t>(y) * pitch + x] = edge ? kFrame : kBand;
    }
  int cell = (font.width + kGap) * scale;
  int row_w = static_cast<int>(strip.characters.size()) * cell;
  // The row of cells is centred in the band and starts one pad below its top.
  uint32_t *characters = top + static_cast<size_t>(kPad * scale) * pitch + (rect.w - row_w) / 2;
  // A selected index outside the characters draws no block. The block runs from one dot above the
  // glyphs to one dot below them, across the whole cell.
  if (strip.selected >= 0 && strip.selected < static_cast<int>(strip.characters.size()))
    for (int y = -scale; y < (font.height + 1) * scale; ++y)
      std::fill_n(characters + static_cast<ptrdiff_t>(y) * pitch + strip.selected * cell, cell,
                  kSelected);
  for (size_t i = 0; i < strip.characters.size(); ++i)
    draw_text(strip.characters.substr(i, 1), font, scale,
              static_cast<int>(i) == strip.selected ? kSelectedText : kText,
              characters + static_cast<int>(i) * cell + kGap / 2 * scale, pitch);
  int hint_w = static_cast<int>(strip.hint.size()) * font.width * scale;
  draw_text(strip.hint, font, scale, kHint,
            top + static_cast<size_t>((font.height + 2 * kPad) * scale) * pitch +
                (rect.w - hint_w) / 2,
            pitch);
  return rect;
}

} // namespace host
