// Bazooka soldiers walk along the ground, now and then leap high and, while in
// the air, fire shells forward. The shells share the tanks' table and are
// stepped here as well, so with tanks about they fly twice as fast.
#include "objects/soldiers.h"

#include "display/build.h"
#include "display/display.h"
#include "objects/objects.h"
#include "objects/soldier_art.h"
#include "objects/world_reports.h"
#include "sound/effects.h"
#include "world/game_state.h"
#include "world/helpers.h"
#include "world/player.h"
#include "world/score.h"

Soldier g_soldiers[kSoldierSlots];

namespace {

constexpr int16_t kBoxW = 16, kBoxH = 11;
// Fixed leap images: anim 20 and 22 give images 10 and 11 through anim / 2.
constexpr uint16_t kAirborneRight = 20, kAirborneLeft = 22;

int16_t ground_row() {
  return v(319, 169);
}

// Right-walkers cycle anim 0 to 9 and left-walkers 10 to 19, which gives images 0 to 4 and 5 to 9.
// Any anim outside its direction's range, such as an airborne 20 or 22, jumps to the start of that
// range.
void walk(Soldier &s) {
  s.anim = uint16_t(s.anim + 1);
  if (s.dx == 1) {
    if (s.anim >= 10)
      s.anim = 0;
  } else if (s.anim >= 20) {
    s.anim = 10;
  }
}

void jump(int slot) {
  Soldier &s = g_soldiers[slot];
  if (on_screen(s.x))
    play_hop();
  s.airborne = kAllOnes;
  draw_soldier(slot);
  // vy counts half rows and is negative for a leap, so vy -20 lifts the soldier 10 rows in the
  // first airborne step.
  s.vy = random_range(v(-30, -20), -5);
  s.anim = s.dx == 1 ? kAirborneRight : kAirborneLeft;
  draw_soldier(slot);
}

void step_soldier(int slot) {
  Soldier &s = g_soldiers[slot];
  draw_soldier(slot);
  s.x = length_wrap(s.x + s.dx - g.scroll_speed);
  bool walking = true;
  if (s.airborne) {
    s.y = int16_t(s.y + (s.vy >> 1));
    s.vy = int16_t(s.vy + 1);
    // The soldier lands only once y passes the ground row, then snaps to it. Walking resumes in
    // the same step, so an airborne anim of 20 becomes 21 and resets to 0, and 22 becomes 23 and
    // resets to 10.
    if (s.y > ground_row()) {
      // Lands and walks on in the same frame.
      s.y = ground_row();
      s.airborne = 0;
    } else {
      walking = false;
    }
  }
  if (walking)
    walk(s);
  draw_soldier(slot);
  // A grounded soldier leaps with a chance of 3 in 256, even in the step it landed. A soldier that
  // just leapt can fire in the same step.
  if (!s.airborne && (random_word() & 0xFF) < 3)
    jump(slot);
  // While airborne, a soldier fires with a chance of 8 in 256 per frame. The shell starts 8 right
  // of and 4 below the soldier's corner and moves at 10 units per frame in its walking direction.
  if (s.airborne && (random_word() & 0xFF) < 8)
    fire_tank_shell(int16_t(s.x + 8), int16_t(s.y + 4), s.dx == 1 ? 10 : -10);
  // A shot is tested first. A soldier both shot and touching the jet dies as a shot and does not
  // hit the jet.
  if (hits_player_shot(s.x, s.y, kBoxW, kBoxH)) {
    play_explosion();
    s.active = 0;
    draw_soldier(slot);
    spawn_debris(s.x, s.y);
    add_score(50);
  } else if (hits_player(s.x, s.y, kBoxW, kBoxH)) {
    g.player_hit = kAllOnes;
    spawn_debris(s.x, s.y);
    play_explosion();
    s.active = 0;
    draw_soldier(slot);
  }
}

} // namespace

void draw_soldier(int slot) {
  const Soldier &s = g_soldiers[slot];
  if (s.x < 0 || s.x > h(303, 343) || s.y < 20)
    return;
  set_draw_colour(7);
  draw_sprite(kSoldierImages[s.anim / 2], s.x, s.y);
}

void init_soldiers() {
  report_soldiers();
  for (Soldier &s : g_soldiers) {
    s.active = kAllOnes;
    s.x = random_world_x();
    s.y = ground_row();
    s.vy = 0;
    s.anim = uint16_t(random_range(0, 9));
    s.dx = 1;
    // Of the 256 values of the low byte, the 129 that are 127 or more turn the soldier left, with
    // its anim redrawn from 10 to 19.
    if ((random_word() & 0xFF) >= 127) {
      s.anim = uint16_t(random_range(10, 19));
      s.dx = -1;
    }
    s.airborne = 0;
  }
}

void update_soldiers() {
  if (!g.enable.soldiers)
    return;
  // The shared shell table is stepped before the soldiers, so shells fired this frame do not move
  // until the next one.
  update_tank_shells();
  for (int slot = 0; slot < kSoldierSlots; ++slot)
    if (g_soldiers[slot].active)
      step_soldier(slot);
}
