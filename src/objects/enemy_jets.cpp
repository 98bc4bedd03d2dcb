// Enemy jets cross the world at their own speeds and, on the screen, climb or
// dive three rows a frame into the player's path.
#include "objects/enemy_jets.h"

#include "display/build.h"
#include "display/display.h"
#include "objects/enemy_jet_art.h"
#include "objects/objects.h"
#include "objects/world_reports.h"
#include "sound/effects.h"
#include "world/game_state.h"
#include "world/helpers.h"
#include "world/player.h"
#include "world/score.h"

EnemyJet g_enemy_jets[kEnemyJetSlots];
uint16_t g_enemy_jet_count;

namespace {

constexpr int16_t kBoxW = 28, kBoxH = 8;

// dy is left as it was: the jets start off the screen, where it is renewed.
void fill_table(uint16_t count) {
  report_enemy_jets();
  g_enemy_jet_count = count;
  for (int slot = 0; slot < count; ++slot) {
    EnemyJet &jet = g_enemy_jets[slot];
    jet.active = kAllOnes;
    jet.x = random_world_x();
    int16_t y;
    do
      y = int16_t(random_word());
    while (y < 25 || y > v(280, 130));
    jet.y = y;
    unsigned b;
    do
      b = random_word() & 0xFF;
    while (b >= 30 || b == 15);
    jet.dx = int16_t(int(b) - 15);
    jet.image = b < 15 ? 1 : 0;
  }
}

// Set for the next frame, so the jet reacts one frame late.
int16_t homing_speed(const EnemyJet &jet) {
  if (!on_screen(jet.x) || !g.player_alive)
    return 0;
  if (jet.y <= g.player_y)
    return 3;
  if (jet.y >= g.player_y + 10)
    return -3;
  return 0;
}

void step_jet(int slot) {
  EnemyJet &jet = g_enemy_jets[slot];
  draw_enemy_jet(slot);
  int x = jet.x + jet.dx - g.scroll_speed;
  jet.y = int16_t(jet.y + jet.dy);
  jet.x = seam_wrap(x);
  draw_enemy_jet(slot);
  if (hits_player_shot(jet.x, jet.y, kBoxW, kBoxH)) {
    jet.active = 0;
    draw_enemy_jet(slot);
    spawn_debris(jet.x, jet.y);
    add_score(75);
    play_explosion();
    return;
  }
  jet.dy = homing_speed(jet);
  if (hits_player(jet.x, jet.y, kBoxW, kBoxH)) {
    g.player_hit = kAllOnes;
    jet.active = 0;
    draw_enemy_jet(slot);
    spawn_debris(jet.x, jet.y);
  }
}

} // namespace

void draw_enemy_jet(int slot) {
  const EnemyJet &jet = g_enemy_jets[slot];
  if (jet.x < 0 || jet.x > h(291, 331))
    return;
  set_draw_colour(14);
  draw_sprite(kEnemyJetImages[jet.image], jet.x, jet.y);
}

void init_enemy_jets() {
  fill_table(kEnemyJetsInPlay);
}

void init_enemy_jets_bonus() {
  fill_table(kEnemyJetSlots);
}

void update_enemy_jets() {
  if (!g.enable.enemy_jets)
    return;
  for (int slot = 0; slot < g_enemy_jet_count; ++slot)
    if (g_enemy_jets[slot].active)
      step_jet(slot);
}
