// A named set of sprites and the colour they are drawn in, for the sprite
// sheet: each object kind and each font lists its sprites as groups.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "display/display.h"

struct SpriteGroup {
  const char *name; // space, digits and letters show; anything else as a space
  const Sprite *sprites;
  int count;
  uint8_t colour; // the colour its kind selects before drawing
};

template <std::size_t N>
constexpr SpriteGroup sprite_group(const char *name, const Sprite (&sprites)[N], uint8_t colour) {
  return SpriteGroup{name, sprites, static_cast<int>(N), colour};
}
template <std::size_t N>
constexpr SpriteGroup sprite_group(const char *name, const std::array<Sprite, N> &sprites,
                                   uint8_t colour) {
  return SpriteGroup{name, sprites.data(), static_cast<int>(N), colour};
}
