// The mission controller: the way back to base after a completed mission,
// the landing that opens the next briefing, and the count of targets.
#include "engine/missions.h"

#include "display/build.h"
#include "display/display.h"
#include "display/text.h"
#include "engine/game_state.h"
#include "engine/keys.h"
#include "engine/play.h"
#include "engine/player.h"
#include "engine/score.h"
#include "engine/screens.h"
#include "objects/objects.h"
#include "sound/effects.h"

namespace {

// The blink phase the return-to-base message was last drawn with; never reset.
uint16_t last_blink_drawn = 0;

} // namespace

void mission_controller() {
  if (g.briefing_due == 0)
    return;
  if (g.restart == 0) {
    set_text_position(h(7, 12), v(345, 195));
    set_draw_colour(g.blink_phase != 0 ? 15 : 12);
    if (g.blink_phase != last_blink_drawn) {
      last_blink_drawn = g.blink_phase;
      draw_text_small("MISSION COMPLETE  RETURN TO BASE");
    }
    point_target_indicator(g.runway_x);
  }
  if (!landed_on_runway())
    return;

  g.briefing_due = 0;
  disable_all_kinds();
  silence_all();
  clear_play_area(0);
  g.restart = 0;
  clear_message_line();
  brief_mission();
  set_draw_colour(3);
  set_text_position(0, 170);
  centre_text_large("PRESS ENTER TO CONTINUE");
  wait_enter();
  clear_play_area(0);
  reset_object_set();
  reset_player();
  g_screen = Screen::playing;
}

void count_mission_target() {
  if (g.targets_left == 0)
    return;
  g.targets_left = uint16_t(g.targets_left - 1);
  if (g.targets_left != 0)
    return;
  g.briefing_due = kAllOnes;
  g.mission = uint16_t(g.mission + 1);
  if (g.mission > 4) {
    g.mission = 1;
    add_jets(1);
    play_clang();
  }
}
