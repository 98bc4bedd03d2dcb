// Tanks drive along the ground and lob shells forward in a flat arc.
#include "objects/tanks.h"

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

Tank g_tanks[kTankSlots];
Shell g_tank_shells[kTankShellSlots];

namespace {

void step_tank(int slot) {
  Tank &tank = g_tanks[slot];
  draw_tank(slot);
  tank.x = end_wrap(tank.x + tank.dx - g.scroll_speed);
  draw_tank(slot);
  // The jet is tested first, with a box narrower than the sprite.
  if (hits_player(tank.x, tank.y, 20, 11)) {
    g.player_hit = kAllOnes;
    spawn_debris(tank.x, tank.y);
    play_explosion();
    spawn_ground_blast(tank.x);
    tank.active = 0;
    draw_tank(slot);
    return;
  }
  if (hits_player_shot(tank.x, tank.y, 24, 11)) {
    spawn_ground_blast(tank.x);
    tank.active = 0;
    draw_tank(slot);
    add_score(25);
    return;
  }
  // The low byte is below 5 in 5 of 256 cases, so each tank fires at that rate per step.
  if ((random_word() & 0xFF) < 5) {
    // A shell leaves from the tank's front edge, x for a tank moving left and x + 24 for one
    // moving right, going 8 faster than the tank in the tank's direction; dx -3 gives a shell dx
    // of -11.
    if (tank.dx < 0)
      fire_tank_shell(tank.x, int16_t(tank.y + 1), int16_t(tank.dx - 8));
    else
      fire_tank_shell(int16_t(tank.x + 24), int16_t(tank.y + 1), int16_t(tank.dx + 8));
  }
}

// vy in sixteenths of a row, from -20: a flat arc. A shell lands when y
// exceeds 327 (177) and bursts where it is.
constexpr ShellKind kTankShellKind = {.table = g_tank_shells,
                                      .draw = draw_tank_shell,
                                      .vy_shift = 4,
                                      .ground_row350 = 327,
                                      .ground_row200 = 177,
                                      .blast_dx = 0,
                                      .box_h = 3};

} // namespace

void draw_tank(int slot) {
  const Tank &tank = g_tanks[slot];
  // Only a tank at or past the left edge and no further right than the bound h picks is drawn; the
  // position still changes off screen.
  if (tank.x < 0 || tank.x > h(295, 335))
    return;
  set_draw_colour(2);
  draw_sprite(kTankImages[tank.image], tank.x, tank.y);
}

void draw_tank_shell(int slot) {
  const Shell &shell = g_tank_shells[slot];
  if (shell.x < 0 || shell.x > h(315, 355))
    return;
  set_draw_colour(14);
  draw_sprite(kTankShellSprite[0], shell.x, shell.y);
}

void init_tanks() {
  report_tanks();
  for (int slot = 0; slot < kTankSlots; ++slot) {
    Tank &tank = g_tanks[slot];
    tank.x = random_world_x();
    // Low bytes of 8 or more, and 4, are drawn again, so b - 4 gives -4..-1 or 1..3 with equal
    // chances.
    unsigned b;
    do
      b = random_word() & 0xFF;
    while (b >= 8 || b == 4);
    tank.dx = int16_t(int(b) - 4);
    tank.image = tank.dx > 0 ? 0 : 1;
    tank.y = v(319, 169);
    draw_tank(slot);
    tank.active = kAllOnes;
  }
  // Shells still in flight from an earlier round are freed along with the reset.
  clear_tank_shells();
}

void update_tanks() {
  if (!g.enable.tanks)
    return;
  for (int slot = 0; slot < kTankSlots; ++slot)
    if (g_tanks[slot].active)
      step_tank(slot);
  // Shells move after the tanks, so a shell fired in this update takes its first step in the same
  // update.
  update_tank_shells();
}

void update_tank_shells() {
  for (int slot = 0; slot < kTankShellSlots; ++slot)
    if (g_tank_shells[slot].active)
      step_shell(kTankShellKind, slot);
}

void fire_tank_shell(int16_t x, int16_t y, int16_t dx) {
  // The first free slot is taken; when all 15 are in use, the shell is not fired.
  for (int slot = 0; slot < kTankShellSlots; ++slot) {
    Shell &shell = g_tank_shells[slot];
    if (shell.active)
      continue;
    shell.active = kAllOnes;
    shell.x = x;
    shell.y = y;
    shell.dx = dx;
    // That is -20 sixteenths of a row, given the shell kind's vy shift of 4.
    shell.vy = -20;
    draw_tank_shell(slot);
    // Gunfire sounds only for a shell fired at an x that is on screen.
    if (on_screen(x))
      play_gunfire();
    return;
  }
}

void clear_tank_shells() {
  for (Shell &shell : g_tank_shells)
    shell.active = 0;
}
