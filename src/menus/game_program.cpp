/*
 * Starts a game program's menus: the scores are loaded, sound is set up, the cursor is hidden and
 * the title page drawn, and then the main menu runs at column 27, row 13.
 */
#include "menus/game_program.h"

#include "menus/main_menu.h"
#include "scores/scores.h"
#include "sound/effects.h"
#include "textui/textui.h"

namespace {

const MenuItem main_menu[] = {
    {"       Play game       ", play_game, 'p', 0, kMenuItem},
    {"     Introduction", show_introduction, 'i', 0, kMenuItem},
    {"      Save  score", save_scores, 's', 0, kMenuItem},
    {"     Review  score", show_score_review, 'r', 0, kMenuItem},
    {"", nullptr, 0, 0, kMenuSeparator},
    {"         Exit", exit_program, 'e', 0, kMenuItem},
    {"", nullptr, 0, 0, kMenuEnd},
};

} // namespace

int game_program() {
  select_text_memory();
  load_scores();
  sound_setup();
  hide_cursor();
  draw_title_page();
  uint8_t selection_attribute = text_segment == 0xB000 ? 0x70 : 0x1F;
  // The loop never ends by itself: each return from the menu shows the help page and reopens the
  // menu.
  for (;;) {
    run_menu_at(27, 13, 0x03, selection_attribute, '?', 0, main_menu);
    show_help();
  }
}
