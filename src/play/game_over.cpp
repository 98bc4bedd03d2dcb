// The end of a game: "GAME OVER" slides down, then a pause.
#include "display/text.h"
#include "play/missions.h"
#include "play/object_set.h"
#include "sound/effects.h"
#include "world/game_state.h"
#include "world/keys.h"
#include "world/play_mode.h"
#include "world/screens.h"

void game_over() {
  g_screen = Screen::game_over;
  // Drawn in the current colour, 14 as the jets count left it. Each drawing
  // replaces its own rows; the top row of the one before stays behind.
  int16_t row = 50;
  for (int i = 0; i < 50; ++i) {
    set_text_position(0, row);
    centre_text_large("GAME OVER");
    wait_frame();
    ++row;
  }
  delay_loops(8000);
  flush_keys();
  disable_all_kinds();
}
