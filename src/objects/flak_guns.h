// Flak guns and their shells.
#pragma once
#include <cstdint>

struct FlakGun {
  int16_t x;       // world x, kept in 0..12760
  uint16_t active; // all ones while the gun exists
};

struct FlakShell {
  int16_t x, y;    // never wrapped
  int16_t dx;      // the guns fire with 0
  int16_t vy;      // eighths of a row per frame, from -55, +1 each frame
  uint16_t active; // all ones while it flies
};

constexpr int kFlakGunSlots = 10;
constexpr int kFlakShellSlots = 85;
extern FlakGun g_flak_guns[kFlakGunSlots];
extern FlakShell g_flak_shells[kFlakShellSlots];

void fire_flak_shell(int16_t x, int16_t y, int16_t dx);
void draw_flak_gun(int slot);
void draw_flak_shell(int slot);
