// The head of doom: one bouncing head, the target of its mission.
#pragma once
#include <cstdint>

struct HeadOfDoom {
  int16_t x;       // world x, wrapped into 0..12759
  int16_t y;       // top row
  int16_t dx;      // -15..15, renewed at every bounce
  int16_t vy;      // half rows per frame, +1 each frame
  uint16_t active; // all ones until the fifth hit
  uint16_t hits;   // 0..5, also the image shown
};

extern HeadOfDoom g_head_of_doom;

void draw_head_of_doom();
