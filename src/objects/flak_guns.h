// Flak guns and their shells.
#pragma once
#include <cstdint>

#include "objects/shells.h"

struct FlakGun {
  int16_t x;       // world x, kept in 0..12760
  uint16_t active; // all ones while the gun exists
};

constexpr int kFlakGunSlots = 10;
constexpr int kFlakShellSlots = 85;
extern FlakGun g_flak_guns[kFlakGunSlots];
extern Shell g_flak_shells[kFlakShellSlots];

void fire_flak_shell(int16_t x, int16_t y, int16_t dx);
void draw_flak_gun(int slot);
void draw_flak_shell(int slot);
