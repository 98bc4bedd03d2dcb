// Oil tankers stand on the ground: the tank takes four hits and counts for the
// mission, the derrick beside it falls to one.
#include "objects/oil_tankers.h"

#include "display/build.h"
#include "display/display.h"
#include "objects/objects.h"
#include "objects/oil_tanker_art.h"
#include "objects/world_reports.h"
#include "sound/effects.h"
#include "world/game_state.h"
#include "world/helpers.h"
#include "world/mission_targets.h"
#include "world/player.h"
#include "world/score.h"

OilTanker g_oil_tankers[kOilTankerSlots];

namespace {

// The derrick starts this many units right of its tank; after that, each moves by its own wrap.
constexpr int16_t kDerrickOffset = 24;

int16_t top_row() {
  return v(306, 156);
}

void step_tank(int slot) {
  OilTanker &t = g_oil_tankers[slot];
  if (g.scroll_speed != 0) {
    draw_oil_tank(slot);
    t.tank_x = length_wrap(t.tank_x - g.scroll_speed);
    draw_oil_tank(slot);
  }
  // Each shot costs one of the 4 hits and sounds a clang. At 0 the tank is erased, counted for the
  // mission, blasted and scored at 200, and update_oil_tankers skips it from then on.
  if (hits_player_shot(t.tank_x, top_row(), 24, 24)) {
    play_clang();
    t.hits_left = uint16_t(t.hits_left - 1);
    if (t.hits_left == 0) {
      t.tank_active = 0;
      // draw_oil_tank does not check tank_active, so this draw erases the image left by the step's
      // move.
      draw_oil_tank(slot);
      count_mission_target();
      spawn_ground_blast(t.tank_x);
      add_score(200);
    }
  }
  // Also in the step that destroyed it.
  if (hits_player(t.tank_x, top_row(), 24, 24))
    g.player_hit = kAllOnes;
}

void step_derrick(int slot) {
  OilTanker &t = g_oil_tankers[slot];
  if (g.scroll_speed != 0) {
    draw_derrick(slot);
    t.derrick_x = length_wrap(t.derrick_x - g.scroll_speed);
    draw_derrick(slot);
  }
  // The derrick falls to a single shot, with no sound and no mission count, and scores 50.
  if (hits_player_shot(t.derrick_x, top_row(), 16, 24)) {
    t.derrick_active = 0;
    draw_derrick(slot);
    spawn_ground_blast(t.derrick_x);
    add_score(50);
  }
  if (hits_player(t.derrick_x, top_row(), 16, 24))
    g.player_hit = kAllOnes;
}

} // namespace

void draw_oil_tank(int slot) {
  int16_t x = g_oil_tankers[slot].tank_x;
  if (x < 0 || x > h(295, 335))
    return;
  set_draw_colour(6);
  draw_sprite(kOilTankSprite[0], x, top_row());
}

void draw_derrick(int slot) {
  int16_t x = g_oil_tankers[slot].derrick_x;
  if (x < 0 || x > h(303, 343))
    return;
  set_draw_colour(6);
  draw_sprite(kDerrickSprite[0], x, top_row());
}

void init_oil_tankers() {
  report_oil_tankers();
  for (OilTanker &t : g_oil_tankers) {
    t.tank_active = kAllOnes;
    t.derrick_active = kAllOnes;
    t.tank_x = random_world_x();
    // The derrick's x is not wrapped here. A tank at 12750 gives a derrick x of 12774 until
    // length_wrap runs in a scrolling step.
    t.derrick_x = int16_t(t.tank_x + kDerrickOffset);
    t.hits_left = 4;
  }
}

void update_oil_tankers() {
  if (!g.enable.oil_tankers)
    return;
  // Every tank steps before any derrick, and each part is skipped on its own once its active flag
  // is clear.
  for (int slot = 0; slot < kOilTankerSlots; ++slot)
    if (g_oil_tankers[slot].tank_active)
      step_tank(slot);
  for (int slot = 0; slot < kOilTankerSlots; ++slot)
    if (g_oil_tankers[slot].derrick_active)
      step_derrick(slot);
}
