// Ground blasts and debris: the slot tables and their drawing.
#pragma once
#include <cstdint>

struct GroundBlast {
  uint16_t active; // 0 free, all ones in use
  int16_t x;       // world x of the left edge; moves with the scroll, never wrapped
  uint16_t phase;  // +2 per update, image phase / 4, freed at 44
};

struct Fragment {
  uint16_t active;
  int16_t x, y;
  int16_t dx;     // own speed, units per frame
  int16_t vy;     // quarter rows per frame, +1 each frame
  uint16_t image; // 0..3
};

constexpr int kGroundBlastSlots = 20;
constexpr int kDebrisSlots = 50;
extern GroundBlast g_ground_blasts[kGroundBlastSlots];
extern Fragment g_debris[kDebrisSlots];

void draw_ground_blast(int slot);
void draw_debris(int slot);
