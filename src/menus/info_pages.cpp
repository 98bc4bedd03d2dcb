/*
 * Holds the text of two information pages, the full-screen introduction and the main menu's help
 * band. Each page opens an exploding window, writes its lines at fixed positions, waits for any
 * key and closes the window again.
 */
#include "menus/main_menu.h"
#include "textui/textui.h"

namespace {

// One introduction line with its own row, so blank rows need no entry: rows 5, 8 and 14 stay
// empty.
struct PageLine {
  int row;
  const char *text;
};

const PageLine introduction[] = {
    {1, "For those who want to BLOW things up after a hard day of classes or a hard"},
    {2, "day of work, Kestrax may be the remedy for you.  Kestrax is more or less a"},
    {3, "shoot'em down type of arcade game where the you can test your shooting"},
    {4, "skills and rake up a high-score."},
    {6, "You must complete specific missions described before each play. There are"},
    {7, "several missions progressing in difficulty you must complete."},
    {9, "Using the ARROW keys the you can control a jet airplane in any direction"},
    {10, "desired. The SPACE bar is simply used as a fire trigger. There is no limit"},
    {11, "to the amount of missiles shot. This game also supports the AdLib or"},
    {12, "compatible sound card. These are the only controls to the game.  Sound"},
    {13, "simple?  Well maybe. Give it a try.  It may be addicting."},
    {15, "Controls:                     RIGHT ARROW - accelerate right"},
    {16, "                              LEFT ARROW  - accelerate left"},
    {17, "                              UP ARROW    - accelerate up"},
    {18, "                              DOWN ARROW  - accelerate down"},
    {19, "                              SPACE BAR   - shoot"},
    {20, "                              P           - Pause Game"},
    {21, "                              ESC         - Stop playing game"},
};

const char *const help[] = {
    "This is the main menu of Kestrax. From here you can choose to play the",
    "game, read the introduction, save the score, review the score or exit",
    "the game. To select an item, use the up and down ARROW keys and press",
    "ENTER, or press the capitalized character of a specific item. Press",
    "'?' in the menu to see this page again.",
};

} // namespace

// Fills rows 1 to 21 at column 2 inside a window over the whole 80 by 25 screen, with the footer
// on row 23.
uint16_t show_introduction(uint16_t) {
  Window *window = open_exploding_window(0, 0, 79, 24, 0x1E, ' ');
  write_centred(0, "[ Introduction ]");
  for (const PageLine &line : introduction)
    write_at(2, line.row, line.text);
  write_centred(23, "--- Press any key to return to menu ---");
  get_key();
  close_window(window);
  return 0;
}

// The same band as the launcher's help: rows 11 to 21, text from column 4 and the footer on row
// 19.
void show_help() {
  Window *window = open_exploding_window(0, 11, 79, 21, 0x2E, ' ');
  write_centred(11, "[ Help ]");
  // Five lines, one for each entry of help, on rows 13 to 17.
  for (int line = 0; line < 5; ++line)
    write_at(4, 13 + line, help[line]);
  write_centred(19, "--- Press any key to return to menu ---");
  get_key();
  close_window(window);
}
