// The mission controller: the way back to base after a completed mission,
// and the landing that opens the next briefing.
#include "play/missions.h"

#include "display/build.h"
#include "display/display.h"
#include "display/text.h"
#include "objects/objects.h"
#include "play/object_set.h"
#include "sound/effects.h"
#include "world/game_state.h"
#include "world/keys.h"
#include "world/player.h"
#include "world/score.h"
#include "world/screens.h"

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
