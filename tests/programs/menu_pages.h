// The game program's text pages as the player should see them, painted cell
// by cell, and compared with the host's text dumps.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "text_grid.h"
#include "textui/banner.h"

namespace frontend_test {

// Builds the text screens the game program should show as Grid objects, one function per page, so
// tests can compare them with the host's text dumps. Pages are layered: title_page paints the
// backdrop, banner and prompt line, menu_page adds the item box on top of it, and the help, review
// and exit pages each start from one of these and paint their own box over it. Every call keeps
// within columns 0–79 and rows 0–24.
const char kPromptLine[] = "<<< Use \x18\x19 and ENTER  to select an item or '?' for Help >>>";

inline Grid title_page(bool fm_card) {
  Grid grid;
  grid.panel(0, 0, 79, 24, 0xB0);
  grid.panel(10, 2, 69, 11, ' ');
  // The five banner lines take rows 4 to 8, which leaves row 9 of the panel (rows 2–11) for the
  // sound-board note.
  for (int line = 0; line < 5; ++line)
    grid.centred(4 + line, kBannerLines[line]);
  grid.centred(9, fm_card ? "(AdLib sound board found)" : "(No external sound board found)");
  grid.text(10, 23, kPromptLine);
  return grid;
}

// Only exit_question relies on the default; every other caller passes its own flag or does not use
// this page.
inline Grid menu_page(bool fm_card = true) {
  Grid grid = title_page(fm_card);
  grid.panel(27, 13, 53, 20, ' ');
  grid.text(29, 14, "       Play game       ");
  grid.text(29, 15, "     Introduction");
  grid.text(29, 16, "      Save  score");
  grid.text(29, 17, "     Review  score");
  // One left piece, 25 fill characters and one right piece make 27 characters, exactly the box's
  // columns 27 through 53.
  grid.text(27, 18, "\xC3" + std::string(25, '\xC4') + "\xB4");
  grid.text(29, 19, "         Exit");
  return grid;
}

inline Grid help_page() {
  // The help page always shows the sound-board-found note, whatever the caller's card.
  Grid grid = title_page(true);
  // This panel starts on row 11, the title panel's last row, and stops above the prompt on row 23.
  grid.panel(0, 11, 79, 21, ' ');
  grid.text(36, 11, "[ Help ]");
  grid.text(4, 13, "This is the main menu of Kestrax. From here you can choose to play the");
  grid.text(4, 14, "game, read the introduction, save the score, review the score or exit");
  grid.text(4, 15, "the game. To select an item, use the up and down ARROW keys and press");
  grid.text(4, 16, "ENTER, or press the capitalized character of a specific item. Press");
  grid.text(4, 17, "'?' in the menu to see this page again.");
  grid.text(21, 19, "--- Press any key to return to menu ---");
  return grid;
}

inline Grid introduction_page() {
  Grid grid;
  grid.panel(0, 0, 79, 24, ' ');
  grid.text(32, 0, "[ Introduction ]");
  const char *const lines[] = {
      "For those who want to BLOW things up after a hard day of classes or a hard",
      "day of work, Kestrax may be the remedy for you.  Kestrax is more or less a",
      "shoot'em down type of arcade game where the you can test your shooting",
      "skills and rake up a high-score.",
      "",
      "You must complete specific missions described before each play. There are",
      "several missions progressing in difficulty you must complete.",
      "",
      "Using the ARROW keys the you can control a jet airplane in any direction",
      "desired. The SPACE bar is simply used as a fire trigger. There is no limit",
      "to the amount of missiles shot. This game also supports the AdLib or",
      "compatible sound card. These are the only controls to the game.  Sound",
      "simple?  Well maybe. Give it a try.  It may be addicting.",
      "",
      "Controls:                     RIGHT ARROW - accelerate right",
      "                              LEFT ARROW  - accelerate left",
      "                              UP ARROW    - accelerate up",
      "                              DOWN ARROW  - accelerate down",
      "                              SPACE BAR   - shoot",
      "                              P           - Pause Game",
      "                              ESC         - Stop playing game",
  };
  // Row r shows lines[r - 1], so the 21 entries fill rows 1 to 21; empty entries still get a text
  // call.
  for (int row = 1; row <= 21; ++row)
    grid.text(2, row, lines[row - 1]);
  grid.text(21, 23, "--- Press any key to return to menu ---");
  return grid;
}

struct Entry {
  unsigned score;
  std::string name;
};

// The review over the menu; `entries` are the ten shown.
inline Grid review_page(const Entry (&entries)[10], unsigned high_score, bool fm_card = true) {
  Grid grid = menu_page(fm_card);
  grid.panel(5, 5, 74, 19, ' ');
  grid.text(32, 5, "[ Score Review ]");
  for (int i = 0; i < 10; ++i) {
    // Rank i + 1 goes at column 7, the name at 10 and the score at 38, so the tenth entry sits on
    // row 16.
    grid.text(7, 7 + i, std::to_string(i + 1));
    grid.text(10, 7 + i, entries[i].name);
    grid.text(38, 7 + i, std::to_string(entries[i].score));
  }
  // The high score shares row 7 with the first entry, to the right of its score.
  grid.text(50, 7, "Highscore is: " + std::to_string(high_score));
  grid.text(25, 18, "---Press any key to continue---");
  return grid;
}

inline Grid exit_question(bool unsaved) {
  Grid grid = menu_page();
  // The unsaved question needs a wider box (columns 15–64 rather than 20–59); both boxes span rows
  // 11–15 and put their text on row 13.
  if (unsaved) {
    grid.panel(15, 11, 64, 15, ' ');
    grid.text(23, 13, "Unsaved scores. Save scores? (Y/N):");
  } else {
    grid.panel(20, 11, 59, 15, ' ');
    grid.text(33, 13, "Exit?  (Y/N):");
  }
  return grid;
}

} // namespace frontend_test
