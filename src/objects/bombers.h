// Bombers and their bombs: the slot tables and the kind's own operations.
#pragma once
#include <cstdint>

struct Bomber {
  int16_t x;        // world x, wrapped into 0..12760
  int16_t y;        // top row, constant while flying
  int16_t dx;       // -10..-1 or 1..9, never changes
  uint16_t fall;    // half rows per frame while falling
  uint16_t flying;  // all ones while it flies
  uint16_t image;   // 0 faces right, 1 faces left
  uint16_t falling; // all ones while the shot-down bomber falls
};

struct Bomb {
  int16_t x, y;
  int16_t dx;      // the bomber's speed
  int16_t vy;      // quarter rows per frame, +1 each frame
  uint16_t active; // 1 while it falls
  uint16_t image;  // 0 points right, 1 points left
};

constexpr int kBomberSlots = 5;
constexpr int kBombSlots = 10;
extern Bomber g_bombers[kBomberSlots];
extern Bomb g_bombs[kBombSlots];

void drop_bomb(int16_t x, int16_t y, int16_t dx);
void clear_bombs();
void draw_bomber(int slot);
void draw_bomb(int slot);
