// Tanks and the tank shell table they share with the bazooka soldiers.
#pragma once
#include <cstdint>

#include "objects/shells.h"

struct Tank {
  int16_t x;       // world x, kept in 0..12760
  int16_t y;       // top row, on the ground line
  int16_t dx;      // -4..-1 or 1..3, never changes
  uint16_t active; // all ones while the tank exists
  uint16_t image;  // 0 faces right, 1 faces left
};

constexpr int kTankSlots = 15;
constexpr int kTankShellSlots = 15;
extern Tank g_tanks[kTankSlots];
extern Shell g_tank_shells[kTankShellSlots];

void draw_tank(int slot);
void draw_tank_shell(int slot);
