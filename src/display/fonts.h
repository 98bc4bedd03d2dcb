// The two fonts of the graphics text, one Sprite per glyph. Glyphs are drawn
// in whole units and keep their rightmost unit column blank as spacing.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "display/display.h"

constexpr int kSmallFontGlyphs = 37; // space, "0".."9", "A".."Z"
constexpr int kLargeFontGlyphs = 36; // "A".."Z", "0".."9"

// 2 bytes x 5 rows.
extern const std::array<Sprite, kSmallFontGlyphs> g_small_font;
// 3 bytes x 7 rows.
extern const std::array<Sprite, kLargeFontGlyphs> g_large_font;

// Cuts glyphs of Width bytes by Height rows out of pixel bytes that stack
// them one under the other.
template <std::size_t Width, std::size_t Height, std::size_t Count>
constexpr std::array<Sprite, Count> glyph_table(const uint8_t *stacked) {
  std::array<Sprite, Count> glyphs{};
  for (std::size_t i = 0; i < Count; ++i)
    glyphs[i] = Sprite{Width, Height, stacked + i * Width * Height};
  return glyphs;
}
