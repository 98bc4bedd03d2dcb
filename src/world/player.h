// The player's jet, its shots, smoke puffs and wreck.
#pragma once
#include <cstdint>

struct Shot {
  uint16_t active;
  int16_t x, y, dx;
  uint16_t drop_counter;
  uint16_t image;
};
struct SmokePuff {
  uint16_t active;
  int16_t x, y;
  uint16_t life;
};
struct WreckPiece {
  int16_t x, y, dx, dy;
  uint16_t image;
};
constexpr int kShotSlots = 8, kSmokeSlots = 10, kWreckPieces = 40;
extern Shot g_shots[kShotSlots];
extern SmokePuff g_smoke[kSmokeSlots];
extern WreckPiece g_wreck[kWreckPieces];

void update_player();
void reset_player();
void draw_jet();
void fire_shot();
void update_shots();
void clear_shots();
void draw_shot(int slot);
// Every kind's test against the jet's shots: true when the box x..x + w,
// y..y + h meets an active shot, which is removed and erased (the first in
// slot order; one per call).
bool hits_player_shot(int16_t x, int16_t y, int16_t w, int16_t h);
void spawn_smoke(int16_t x, int16_t y);
void update_smoke();
void clear_smoke();
void draw_smoke_puff(int slot);
void update_fall();
void update_wreck();
void clear_explosion();
void draw_wreck_piece(int piece);
