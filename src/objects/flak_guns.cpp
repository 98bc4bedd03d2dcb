// Flak guns stand on the ground and fire shells straight up; the shells fall
// back and burst on the ground.
#include "objects/flak_guns.h"

#include "display/build.h"
#include "display/display.h"
#include "objects/ground_reports.h"
#include "objects/objects.h"
#include "objects/tank_art.h"
#include "sound/effects.h"
#include "world/game_state.h"
#include "world/helpers.h"
#include "world/player.h"
#include "world/score.h"

FlakGun g_flak_guns[kFlakGunSlots];
Shell g_flak_shells[kFlakShellSlots];

namespace {

int16_t gun_row() {
  return v(320, 170);
}

void step_flak_gun(int slot) {
  FlakGun &gun = g_flak_guns[slot];
  if (g.scroll_speed != 0) {
    draw_flak_gun(slot);
    gun.x = seam_wrap(gun.x - g.scroll_speed);
    draw_flak_gun(slot);
  }
  if (hits_player_shot(gun.x, gun_row(), 24, 10)) {
    gun.active = 0;
    draw_flak_gun(slot);
    spawn_ground_blast(gun.x);
    add_score(50);
    return;
  }
  if ((random_word() & 0xFF) < 5) {
    fire_flak_shell(int16_t(gun.x + 10), gun_row(), 0);
    // Heard even when the shell table was full.
    if (on_screen(gun.x))
      play_gunfire();
  }
}

// vy in eighths of a row, from -55: high into the sky. A shell lands when y
// exceeds 326 (176) and bursts 12 units left of where it is.
constexpr ShellKind kFlakShellKind = {.table = g_flak_shells,
                                      .draw = draw_flak_shell,
                                      .vy_shift = 3,
                                      .ground_row350 = 326,
                                      .ground_row200 = 176,
                                      .blast_dx = -12,
                                      .box_h = 4};

} // namespace

void draw_flak_gun(int slot) {
  const FlakGun &gun = g_flak_guns[slot];
  if (gun.x < 0 || gun.x > h(295, 335))
    return;
  set_draw_colour(4);
  draw_sprite(kFlakGunSprite[0], gun.x, gun_row());
}

void draw_flak_shell(int slot) {
  const Shell &shell = g_flak_shells[slot];
  // Above row 20 (the status line) a shell flies on unseen.
  if (shell.x < 0 || shell.x > h(315, 355) || shell.y < 20)
    return;
  set_draw_colour(14);
  draw_sprite(kFlakShellSprite[0], shell.x, shell.y);
}

void init_flak_guns() {
  report_flak_guns();
  for (FlakGun &gun : g_flak_guns) {
    gun.active = kAllOnes;
    gun.x = random_world_x();
  }
  for (Shell &shell : g_flak_shells)
    shell.active = 0;
}

void update_flak_guns() {
  if (!g.enable.flak_guns)
    return;
  for (int slot = 0; slot < kFlakGunSlots; ++slot)
    if (g_flak_guns[slot].active)
      step_flak_gun(slot);
  for (int slot = 0; slot < kFlakShellSlots; ++slot)
    if (g_flak_shells[slot].active)
      step_shell(kFlakShellKind, slot);
}

void fire_flak_shell(int16_t x, int16_t y, int16_t dx) {
  for (int slot = 0; slot < kFlakShellSlots; ++slot) {
    Shell &shell = g_flak_shells[slot];
    if (shell.active)
      continue;
    shell.active = kAllOnes;
    shell.x = x;
    shell.y = y;
    shell.dx = dx;
    shell.vy = -55;
    draw_flak_shell(slot);
    return;
  }
}
