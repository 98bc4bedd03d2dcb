#include "frontend/game_program.h"

#include "engine/play.h"
#include "engine/state_report.h"

// Until the main menu exists, the program plays one session straight away.
int game_program() {
  install_state_report();
  start_play_mode();
  pre_game_screen();
  new_game();
  frame_loop();
  end_play_mode();
  return 0;
}
