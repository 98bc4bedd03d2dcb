// Spores: turning rings shed by the head of doom that home in on the jet.
#pragma once
#include <cstdint>

struct Spore {
  int16_t x;          // world x, wrapped into 0..12759
  int16_t y;          // top row
  int16_t dx;         // 0 after every step
  int16_t dy;         // -3, 0 or 3 for the next step
  uint16_t active;    // all ones in use, 0 free
  uint16_t image;     // 0..3
  int16_t image_step; // +1 or -1
};

constexpr int kSporeSlots = 50;
extern Spore g_spores[kSporeSlots];

void draw_spore(int slot);
