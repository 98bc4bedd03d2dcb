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
#include "world/score.h"

FlakGun g_flak_guns[kFlakGunSlots];
FlakShell g_flak_shells[kFlakShellSlots];

namespace {

int16_t gun_row() {
  return v(320, 170);
}

void step_flak_gun(int slot) {
  FlakGun &gun = g_flak_guns[slot];
  if (g.scroll_speed != 0) {
    draw_flak_gun(slot);
    int x = gun.x - g.scroll_speed;
    if (x >= kWorldSize)
      x = 0;
    else if (x < 0)
      x = kWorldSize;
    gun.x = int16_t(x);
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

void step_flak_shell(int slot) {
  FlakShell &shell = g_flak_shells[slot];
  draw_flak_shell(slot);
  shell.x = int16_t(shell.x + shell.dx - g.scroll_speed);
  shell.y = int16_t(shell.y + (shell.vy >> 3));
  shell.vy = int16_t(shell.vy + 1);
  if (shell.y > v(326, 176)) {
    shell.active = 0;
    spawn_ground_blast(int16_t(shell.x - 12));
    return;
  }
  draw_flak_shell(slot);
  if (hits_player(shell.x, shell.y, 4, 4)) {
    g.player_hit = kAllOnes;
    draw_flak_shell(slot);
    shell.active = 0;
  }
}

} // namespace

void draw_flak_gun(int slot) {
  const FlakGun &gun = g_flak_guns[slot];
  if (gun.x < 0 || gun.x > h(295, 335))
    return;
  set_draw_colour(4);
  draw_sprite(kFlakGunSprite[0], gun.x, gun_row());
}

void draw_flak_shell(int slot) {
  const FlakShell &shell = g_flak_shells[slot];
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
  for (FlakShell &shell : g_flak_shells)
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
      step_flak_shell(slot);
}

void fire_flak_shell(int16_t x, int16_t y, int16_t dx) {
  for (int slot = 0; slot < kFlakShellSlots; ++slot) {
    FlakShell &shell = g_flak_shells[slot];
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
