/*
 * Advances one shell by one frame for either kind. The kind's ShellKind record supplies the table,
 * the drawing routine, the fall scale, the landing row, the blast offset and the hit height. Each
 * step erases the shell, moves it, then either lands it or redraws it and tests it against the
 * jet.
 */
#include "objects/shells.h"

#include "display/build.h"
#include "objects/objects.h"
#include "world/game_state.h"
#include "world/helpers.h"

void step_shell(const ShellKind &kind, int slot) {
  Shell &shell = kind.table[slot];
  kind.draw(slot);
  shell.x = int16_t(shell.x + shell.dx - g.scroll_speed);
  shell.y = int16_t(shell.y + (shell.vy >> kind.vy_shift));
  shell.vy = int16_t(shell.vy + 1);
  if (shell.y > v(kind.ground_row350, kind.ground_row200)) {
    shell.active = 0;
    spawn_ground_blast(int16_t(shell.x + kind.blast_dx));
    return;
  }
  kind.draw(slot);
  if (hits_player(shell.x, shell.y, 4, kind.box_h)) {
    g.player_hit = kAllOnes;
    kind.draw(slot);
    shell.active = 0;
  }
}
