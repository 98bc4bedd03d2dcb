/*
 * Runs a game. frame_loop drives the mission controller, the keys, the scroll and each kind's
 * update once per frame, then deals with a lost jet. With jets left the player restarts at base.
 * With none, the game ends, the high score is checked and the pre-game screen waits for a key: Esc
 * leaves the loop and any other key starts new_game.
 */
#include "play/play.h"

#include "display/build.h"
#include "display/display.h"
#include "display/text.h"
#include "objects/objects.h"
#include "play/missions.h"
#include "play/object_set.h"
#include "scores/scores.h"
#include "sound/effects.h"
#include "world/game_state.h"
#include "world/keys.h"
#include "world/landscape.h"
#include "world/play_mode.h"
#include "world/player.h"
#include "world/score.h"
#include "world/screens.h"

void pre_game_screen() {
  g_screen = Screen::pre_game;
  clear_play_area(0);
  set_draw_colour(3);
  set_text_position(0, v(145, 70));
  centre_text_large("KESTRAX");
  g.player_alive = 0;
  disable_all_kinds();
  reset_object_set();
  g.scroll_speed = 3;
  turn_on(g.enable.tanks);
  turn_on(g.enable.bombers);
  turn_on(g.enable.soldiers);
  uint16_t key;
  do {
    scroll_landscape();
    update_tanks();
    update_ground_blasts();
    update_bombers();
    update_soldiers();
    wait_frame();
    key = poll_key();
  } while (key == 0);
  // Esc (low byte 27) is turned into kEscOnPreGame so that frame_loop quits instead of starting a
  // new game.
  if ((key & 0xFF) == 27)
    g.key_code = kEscOnPreGame;
}

void new_game() {
  add_jets(5); // jets are 0 here: after start_play_mode or the last jet lost
  g.score = 0;
  add_score(0);
  g.targets_left = 0;
  g.mission = 1;
  restart_at_base();
}

void restart_at_base() {
  g.scroll_speed = 0;
  g.player_x = 100;
  g.player_y = v(330, 180);
  g.runway_x = 100;
  g.player_alive = kAllOnes;
  // restart makes mission_controller skip the return-to-base message, and briefing_due makes it
  // brief the mission once the jet is on the runway.
  g.restart = kAllOnes;
  g.briefing_due = kAllOnes;
  mission_controller();
}

void frame_loop() {
  for (;;) {
    mission_controller();
    read_keys();
    scroll_keys();
    scroll_landscape();
    update_trees();
    update_smoke();
    update_player();
    update_home_base();
    update_tanks();
    update_ground_blasts();
    update_bombers();
    update_enemy_jets();
    update_debris();
    update_oil_tankers();
    update_flak_guns();
    update_head_of_doom();
    update_spores();
    update_soldiers();
    update_saucers();
    update_launchers();
    update_quarters();
    wait_frame();

    // kEndOfLife marks a lost jet, or the end of a bonus round.
    if (g.key_code == kEndOfLife) {
      add_jets(255);
      if (g.jets != 0) {
        restart_at_base();
      } else {
        game_over();
        check_high_score();
        pre_game_screen();
        if (g.key_code == kEscOnPreGame)
          break;
        new_game();
      }
    }
    // Esc during play ends the loop, and sound is silenced on the way out.
    if ((g.key_code & 0xFF) == 27)
      break;
  }
  silence_all();
}
