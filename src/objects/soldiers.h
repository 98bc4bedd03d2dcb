// Bazooka soldiers: walkers that leap and fire through the tank shell table.
#pragma once
#include <cstdint>

struct Soldier {
  int16_t x;         // world x, wrapped into 0..12759
  int16_t y;         // top row; the ground row while walking
  int16_t dx;        // +1 or -1, never changes
  int16_t vy;        // half rows per frame while airborne, +1 each frame
  uint16_t active;   // all ones in use, 0 dead
  uint16_t anim;     // 0..9 right, 10..19 left, 20 or 22 airborne; image anim / 2
  uint16_t airborne; // all ones in the air
};

constexpr int kSoldierSlots = 20;
extern Soldier g_soldiers[kSoldierSlots];

void draw_soldier(int slot);
