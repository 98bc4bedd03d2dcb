/*
 * Draws the game's title page and handles two main menu items. play_game runs one game between
 * saving and restoring the whole text screen. exit_program asks about unsaved scores, then about
 * leaving, before it ends the program.
 */
#include "menus/main_menu.h"

#include "pc/pc.h"
#include "play/play.h"
#include "scores/scores.h"
#include "sound/effects.h"
#include "textui/banner.h"
#include "textui/textui.h"
#include "world/play_mode.h"

void draw_title_page() {
  draw_panel(0, 0, 79, 24, 0x13, 0xB0);
  draw_panel(10, 2, 69, 11, 0x03, ' ');
  for (int line = 0; line < 5; ++line)
    write_centred(4 + line, kBannerLines[line]);
  write_centred(9, g_fm_present ? "(AdLib sound board found)" : "(No external sound board found)");
  // 59 characters; the line starts at column 10 all the same.
  write_at_attr(10, 23, 0x1F, "<<< Use \x18\x19 and ENTER  to select an item or '?' for Help >>>");
}

uint16_t play_game(uint16_t) {
  // Saved first, so that closing it puts the menu's screen back after play mode.
  Window *screen = save_area(0, 0, 79, 24);
  start_play_mode();
  pre_game_screen();
  new_game();
  frame_loop();
  end_play_mode();
  // Setting the text mode brings the BIOS's cursor back; the menu hid it.
  hide_cursor();
  close_window(screen);
  return 0;
}

uint16_t exit_program(uint16_t) {
  if (g_unsaved_scores) {
    Window *question = open_window(15, 11, 64, 15, 0x4F, ' ');
    block_cursor();
    write_at(23, 13, "Unsaved scores. Save scores? (Y/N):");
    uint16_t key = get_key();
    // Any key but Y or y skips saving; the exit question still follows.
    if (key == 'Y' || key == 'y')
      save_scores(0);
    hide_cursor();
    close_window(question);
  }
  Window *question = open_window(20, 11, 59, 15, 0x4F, ' ');
  block_cursor();
  write_at(33, 13, "Exit?  (Y/N):");
  uint16_t key = get_key();
  if (key != 'Y' && key != 'y') {
    close_window(question);
    return 0;
  }
  clear_text_screen();
  draw_panel(15, 10, 65, 12, 0x0C, ' ');
  write_at(38, 11, "Bye.");
  // The program ends with the cursor on the bottom row, in block shape.
  set_text_cursor(0, 24);
  block_cursor();
  pc::dos_exit(0);
}
