// The enemy quarters and the hostage they hold.
#pragma once
#include <cstdint>

struct Quarters {
  int16_t x;         // world x, wrapped into 0..12759
  uint8_t destroyed; // nonzero once shot
  uint8_t rescued;   // nonzero once the hostage has boarded
};

struct Hostage {
  int16_t x;       // world x, kept in 0..12760
  int16_t y;       // top row, on the ground
  int16_t dx;      // +1 walks right, -1 left
  uint16_t active; // nonzero while it walks in the world
  uint16_t anim;   // 0..5 walking right, 6..11 walking left; image anim / 2
};

extern Quarters g_quarters;
extern Hostage g_hostage;

void start_hostage();
void update_hostage();
void draw_quarters();
void draw_hostage();
