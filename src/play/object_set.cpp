/*
 * Resets the shared state g between screens. disable_all_kinds zeroes every enable flag at once,
 * and clear_play_area fills the play rows in one colour and redraws the ground band.
 * reset_object_set builds and draws a new landscape, stops scrolling and starts every kind anew.
 */
#include "play/object_set.h"

#include "display/build.h"
#include "display/display.h"
#include "objects/objects.h"
#include "world/game_state.h"
#include "world/landscape.h"
#include "world/player.h"

void disable_all_kinds() {
  g.enable = EnableFlags{};
}

void clear_play_area(uint8_t colour) {
  set_draw_colour(colour);
  fill_rows(20, v(330, 180));
  draw_ground_band();
}

void reset_object_set() {
  generate_landscape();
  draw_landscape();
  g.scroll_speed = 0;
  // With last_scroll_speed at 1 and scroll_speed at 0, the two start out different.
  g.last_scroll_speed = 1;
  clear_smoke();
  init_tanks();
  clear_ground_blasts();
  init_bombers();
  init_enemy_jets();
  clear_debris();
  init_oil_tankers();
  init_flak_guns();
  init_head_of_doom();
  init_spores();
  init_soldiers();
  init_saucers();
  init_home_base();
  init_launchers();
  init_target_indicator();
  init_trees();
  init_quarters();
  clear_shots();
}
