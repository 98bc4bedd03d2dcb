// The two bonus rounds, each with its own screens and frame loop. They pay
// one point for every frame the jet survives, at most 1000.
#include "display/build.h"
#include "display/display.h"
#include "display/text.h"
#include "objects/objects.h"
#include "play/missions.h"
#include "play/object_set.h"
#include "sound/effects.h"
#include "world/game_state.h"
#include "world/keys.h"
#include "world/landscape.h"
#include "world/play_mode.h"
#include "world/player.h"
#include "world/score.h"
#include "world/screens.h"

namespace {

constexpr uint16_t kRoundTime = 1000;

// A blue background on CGA during the round; the call has no visible effect
// on the other adapters.
void shift_background(int step) {
  g_background_byte = uint8_t(g_background_byte + step);
  set_background(g_background_byte);
}

void draw_bonus_title() {
  set_draw_colour(2);
  set_text_position(0, 30);
  centre_text_large("BONUS");
}

void show_invitation(const char *text) {
  draw_bonus_title();
  set_text_position(0, 170);
  centre_text_large("PRESS ENTER TO CONTINUE");
  set_text_position(0, 50);
  draw_text_large(text);
  wait_enter();
  clear_play_area(0);
}

void wait_frames(int n) {
  for (int i = 0; i < n; ++i)
    wait_frame();
}

void end_bonus_round() {
  clear_play_area(0);
  clear_message_line();
  silence_all();
  set_draw_colour(2);
  set_text_position(0, v(174, 99));
  centre_text_small("ONE POINT FOR EVERY TIME UNIT USED");
  wait_frames(36);
  int used = kRoundTime - g.time_remaining;
  for (int i = 0; i < used; ++i) {
    add_score(1);
    play_thud();
  }
  wait_frames(36);
  clear_play_area(0);
  shift_background(-1);
  flush_keys();
  g_screen = Screen::briefing;
}

} // namespace

void jets_bonus_round() {
  g_screen = Screen::bonus_jets;
  shift_background(+1);
  show_invitation("CONGRATULATIONS YOU HAVE\rQUALIFIED FOR A BONUS\rROUND\r\r"
                  "ELIMINATE AS MANY JETS\rAS POSSIBLE\r");
  draw_bonus_title(); // stays during the round; everything flies over it in XOR
  draw_landscape();
  init_enemy_jets_bonus();
  g.scroll_speed = 0;
  g.last_scroll_speed = 1;
  clear_debris();
  clear_smoke();
  turn_on(g.enable.enemy_jets);
  reset_player();
  run_time_remaining(kAllOnes, kRoundTime);
  do {
    read_keys();
    scroll_keys();
    scroll_landscape();
    update_smoke();
    update_player();
    update_enemy_jets();
    update_debris();
    if (run_time_remaining(0, 0))
      g.key_code = kEndOfLife;
    wait_frame();
  } while (g.key_code != kEndOfLife);
  end_bonus_round();
}

void saucers_bonus_round() {
  g_screen = Screen::bonus_saucers;
  shift_background(+1);
  show_invitation("CONGRATULATIONS YOU HAVE\rQUALIFIED FOR A BONUS\rROUND\r\r"
                  "ELIMINATE AS MANY FLYING\rSAUCERS AS POSSIBLE\r");
  draw_bonus_title();
  // No landscape: the round is flown among stars and asteroids.
  g.scroll_speed = 0;
  g.last_scroll_speed = 1;
  clear_debris();
  reset_player();
  init_asteroids();
  clear_smoke();
  init_stars();
  init_saucers();
  run_time_remaining(kAllOnes, kRoundTime);
  turn_on(g.enable.saucers);
  do {
    read_keys();
    scroll_keys();
    update_stars();
    update_smoke();
    update_player();
    update_debris();
    update_asteroids();
    update_saucers();
    wait_frame();
    if (run_time_remaining(0, 0))
      g.key_code = kEndOfLife;
  } while (g.key_code != kEndOfLife);
  end_bonus_round();
}
