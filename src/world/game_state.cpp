#include "world/game_state.h"

GameState g;

void reset_game_state() {
  g = GameState{};
  g.blink_countdown = 9;
  g.mission = 1;
}

namespace {
// The values at program start.
struct StartValues {
  StartValues() { reset_game_state(); }
} start_values;
} // namespace
