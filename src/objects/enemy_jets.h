// Enemy jets: fast fighters that steer towards the player's height.
#pragma once
#include <cstdint>

struct EnemyJet {
  int16_t x;       // world x, kept in 0..12760
  int16_t y;       // top row
  int16_t dx;      // -15..-1 or 1..14, never changes
  int16_t dy;      // 3, 0 or -3 for the next frame
  uint16_t image;  // 0 faces right, 1 faces left
  uint16_t active; // all ones while it flies
};

constexpr int kEnemyJetSlots = 60;
constexpr uint16_t kEnemyJetsInPlay = 15;
extern EnemyJet g_enemy_jets[kEnemyJetSlots];
extern uint16_t g_enemy_jet_count; // slots filled and visited: 15, or 60 in the bonus round

void draw_enemy_jet(int slot);
