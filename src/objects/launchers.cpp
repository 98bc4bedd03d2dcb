// Rocket launchers stand on the ground and fire rockets that climb ever
// faster until they vanish near the top of the play area.
#include "objects/launchers.h"

#include "display/build.h"
#include "display/display.h"
#include "objects/launcher_art.h"
#include "objects/objects.h"
#include "objects/world_reports.h"
#include "sound/effects.h"
#include "world/game_state.h"
#include "world/helpers.h"
#include "world/player.h"
#include "world/score.h"

Launcher g_launchers[kLauncherSlots];
Rocket g_rockets[kRocketSlots];

namespace {

constexpr int16_t kRocketW = 8, kRocketH = 11;

// Launchers stand on this row, and every rocket they fire starts from it.
int16_t launcher_row() {
  return v(317, 167);
}

void step_launcher(int slot) {
  Launcher &launcher = g_launchers[slot];
  if (g.scroll_speed != 0) {
    draw_launcher(slot);
    launcher.x = seam_wrap(launcher.x - g.scroll_speed);
    draw_launcher(slot);
  }
  // A launcher that is shot is cleared, erased and scored at 50, and it returns before it can fire
  // in that frame.
  if (hits_player_shot(launcher.x, launcher_row(), 12, 13)) {
    launcher.active = 0;
    draw_launcher(slot);
    play_explosion();
    spawn_ground_blast(launcher.x);
    add_score(50);
    return;
  }
  // The jet itself never collides with a launcher.
  if ((random_word() & 0xFF) < 5) {
    launch_rocket(launcher.x, launcher_row(), 0);
    if (on_screen(launcher.x))
      play_launch();
  }
}

void step_rocket(int slot) {
  Rocket &rocket = g_rockets[slot];
  draw_rocket(slot);
  rocket.flame = uint16_t(rocket.flame + 1);
  if (rocket.flame == 3)
    rocket.flame = 0;
  rocket.x = int16_t(rocket.x + rocket.dx - g.scroll_speed);
  // speed is taken before the decrement, so the first frame moves 0 >> 3 = 0 rows. At vy -8 the
  // rocket climbs 1 row per frame, and at vy -24 it climbs 3.
  int speed = rocket.vy;
  rocket.vy = int16_t(rocket.vy - 1);
  rocket.y = int16_t(rocket.y + (speed >> 3));
  // At row 20 or above the rocket ends without a redraw. It was already erased at the top of the
  // step, so nothing is left on screen; draw_rocket also skips rows under 20.
  if (rocket.y <= 20) {
    rocket.active = 0;
    return;
  }
  draw_rocket(slot);
  // The jet is tested before the shots: a rocket touching both hits the jet.
  if (hits_player(rocket.x, rocket.y, kRocketW, kRocketH)) {
    g.player_hit = kAllOnes;
    // Drawn once more, with the sprite still at its new position, to erase it before the slot is
    // freed.
    draw_rocket(slot);
    rocket.active = 0;
    spawn_debris(rocket.x, rocket.y);
    play_explosion();
    return;
  }
  if (hits_player_shot(rocket.x, rocket.y, kRocketW, kRocketH)) {
    spawn_debris(rocket.x, rocket.y);
    rocket.active = 0;
    draw_rocket(slot);
    play_explosion();
  }
}

} // namespace

void draw_launcher(int slot) {
  int16_t x = g_launchers[slot].x;
  if (x < 0 || x > h(307, 347))
    return;
  set_draw_colour(7);
  draw_sprite(kLauncherSprite[0], x, launcher_row());
}

void draw_rocket(int slot) {
  const Rocket &rocket = g_rockets[slot];
  if (rocket.x < 0 || rocket.x > h(311, 351) || rocket.y < 20)
    return;
  set_draw_colour(14);
  draw_sprite(kRocketSprite[0], rocket.x, rocket.y);
  set_draw_colour(12);
  // The flame sits 11 rows below the rocket's top, right under the 11-row rocket sprite.
  draw_sprite(kFlameImages[rocket.flame], rocket.x, int16_t(rocket.y + 11));
}

void init_launchers() {
  report_launchers();
  for (Launcher &launcher : g_launchers) {
    launcher.active = kAllOnes;
    launcher.x = random_world_x();
  }
  for (Rocket &rocket : g_rockets) {
    rocket.active = 0;
    rocket.flame = 0;
  }
}

// Launchers step before rockets, so a rocket launched in this update is also moved and tested in
// the same update.
void update_launchers() {
  if (!g.enable.launchers)
    return;
  for (int slot = 0; slot < kLauncherSlots; ++slot)
    if (g_launchers[slot].active)
      step_launcher(slot);
  for (int slot = 0; slot < kRocketSlots; ++slot)
    if (g_rockets[slot].active)
      step_rocket(slot);
}

// Takes the first inactive slot. If all 85 slots are in flight, the request is dropped without
// effect. vy starts at 0, so the climb begins from rest.
void launch_rocket(int16_t x, int16_t y, int16_t dx) {
  for (int slot = 0; slot < kRocketSlots; ++slot) {
    Rocket &rocket = g_rockets[slot];
    if (rocket.active)
      continue;
    rocket.active = kAllOnes;
    rocket.x = x;
    rocket.y = y;
    rocket.dx = dx;
    rocket.vy = 0;
    // Drawn once here so that the first erase in step_rocket has an image to remove.
    draw_rocket(slot);
    return;
  }
}
