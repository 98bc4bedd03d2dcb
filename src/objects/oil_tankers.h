// Oil tankers: a storage tank and its derrick, two targets side by side.
#pragma once
#include <cstdint>

struct OilTanker {
  int16_t tank_x;          // world x of the tank, wrapped into 0..12759
  uint16_t tank_active;    // all ones while the tank stands
  uint16_t hits_left;      // 4 at the start; the tank falls at 0
  int16_t derrick_x;       // 24 right of the tank, wrapped the same way
  uint16_t derrick_active; // all ones while the derrick stands
};

constexpr int kOilTankerSlots = 4;
extern OilTanker g_oil_tankers[kOilTankerSlots];

void draw_oil_tank(int slot);
void draw_derrick(int slot);
