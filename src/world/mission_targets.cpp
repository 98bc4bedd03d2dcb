/*
 * Counts down targets; the last one flags a briefing and moves to the next mission, wrapping past
 * 4 to 1 with a bonus jet.
 */
#include "world/mission_targets.h"

#include "sound/effects.h"
#include "world/game_state.h"
#include "world/score.h"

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
