// For now play opens straight away: no briefings, bonus rounds or game over
// screen yet. The controller clears the screen, makes a new world and puts the
// jet on the runway whenever a briefing is due.
#include "engine/missions.h"

#include "engine/game_state.h"
#include "engine/play.h"
#include "engine/player.h"

void mission_controller() {
  if (g.briefing_due == 0)
    return;
  g.briefing_due = 0;
  disable_all_kinds();
  g.restart = 0;
  clear_play_area(0);
  reset_object_set();
  reset_player();
}

void count_mission_target() {}
void brief_mission() {}
void jets_bonus_round() {}
void saucers_bonus_round() {}
void game_over() {
  disable_all_kinds();
}
