// Sprites written as text art: one character per bit, '#' set and '.' clear,
// each row 8 x width-in-bytes characters. On EGA and Hercules every bit is a
// pixel; on CGA each pair is one pixel: "##" colour 3, "#." colour 2,
// ".#" colour 1. The bytes are made at compile time.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "display/display.h"

template <std::size_t Width, std::size_t Height> struct SpriteArt {
  std::array<uint8_t, Width * Height> pixels{};
  Sprite sprite() const { return Sprite{Width, Height, pixels.data()}; }
};

// Rows must be exactly Width * 8 characters of '#' and '.'; anything else
// stops the compilation.
template <std::size_t Width, std::size_t Height>
consteval SpriteArt<Width, Height> sprite_art(const char *const (&rows)[Height]) {
  SpriteArt<Width, Height> art;
  for (std::size_t r = 0; r < Height; ++r) {
    const char *row = rows[r];
    for (std::size_t bit = 0; bit < Width * 8; ++bit) {
      char c = row[bit];
      if (c != '#' && c != '.')
        throw "sprite rows hold only '#' and '.', Width * 8 of them";
      if (c == '#')
        art.pixels[r * Width + bit / 8] |= uint8_t(0x80 >> (bit % 8));
    }
    if (row[Width * 8] != '\0')
      throw "sprite row longer than Width * 8";
  }
  return art;
}
