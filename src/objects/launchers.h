// Rocket launchers and the rockets they fire straight up.
#pragma once
#include <cstdint>

struct Launcher {
  int16_t x;       // world x, kept in 0..12760
  uint16_t active; // all ones while it stands
};

struct Rocket {
  int16_t x;       // world x; never wrapped
  int16_t y;       // top row
  int16_t dx;      // 0 from every launcher
  int16_t vy;      // eighths of a row per frame, from 0, -1 each frame
  uint16_t active; // all ones while it flies
  uint16_t flame;  // 0..2, the flame image
};

constexpr int kLauncherSlots = 10;
constexpr int kRocketSlots = 85;
extern Launcher g_launchers[kLauncherSlots];
extern Rocket g_rockets[kRocketSlots];

void launch_rocket(int16_t x, int16_t y, int16_t dx);
void draw_launcher(int slot);
void draw_rocket(int slot);
