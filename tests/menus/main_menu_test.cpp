// The main menu's colours on each adapter, coming back from a game, and
// leaving the program.
#include "menus/game_program.h"
#include "menus/main_menu.h"
#include "scores/frontend_test.h"

namespace frontend_test {
namespace {

using MenuTest = FrontendTest;

TEST_F(MenuTest, SelectionBarAndPromptLineColoursOnColourAndMonochrome) {
  struct Case {
    DisplayAdapter build;
    uint16_t segment;
    uint8_t bar;
  } cases[] = {{DisplayAdapter::ega_hi, 0xB800, 0x1F},
               {DisplayAdapter::cga, 0xB800, 0x1F},
               {DisplayAdapter::hercules, 0xB000, 0x70}};
  for (const Case &c : cases) {
    // Each at_key_wait hook runs when the game waits for a key. This one checks the screen, then
    // throws KeysRanOut so that game_program unwinds at the first menu.
    SCOPED_TRACE(int(c.build));
    power_on(c.build);
    at_key_wait.clear();
    // looked proves the checks really ran, because EXPECT_THROW alone does not show which wait
    // raised KeysRanOut.
    bool looked = false;
    at_key_wait.push_back([&] {
      looked = true;
      EXPECT_EQ(text_segment, c.segment);
      // The selection bar covers 23 columns, 29..51, on row 14. Its attribute is the only value
      // here that differs between the colour and Hercules cases.
      for (int column = 29; column < 29 + 23; ++column)
        EXPECT_EQ(attr_at(column, 14), c.bar) << column;
      EXPECT_EQ(attr_at(29, 15), 0x03);
      EXPECT_EQ(char_at(27, 13), 0xD5);
      EXPECT_EQ(char_at(53, 20), 0xBE);
      EXPECT_EQ(attr_at(53, 20), 0x03);
      EXPECT_EQ(text_at(10, 23, 3), "<<<");
      // The prompt line's attribute covers 59 columns, 10..68, and columns 9 and 69 on either side
      // carry a different attribute.
      for (int column = 10; column < 10 + 59; ++column)
        EXPECT_EQ(attr_at(column, 23), 0x1F) << column;
      EXPECT_EQ(attr_at(9, 23), 0x13);
      EXPECT_EQ(attr_at(69, 23), 0x13);
      EXPECT_FALSE(pc::scan_out().text.cursor_visible);
      throw KeysRanOut{};
    });
    EXPECT_THROW(game_program(), KeysRanOut);
    EXPECT_TRUE(looked);
  }
}

// Play ends by setting the text mode, which gives back the BIOS's cursor;
// the menu after a game must be what it was, with no cursor beside the bar.
TEST_F(MenuTest, AfterAGameTheMenuIsAsItWasCursorIncluded) {
  constexpr uint16_t kSpace = 0x3920, kEnter = 0x1C0D, kEsc = 0x011B;
  for (DisplayAdapter build : {DisplayAdapter::ega_hi, DisplayAdapter::ega_lo,
                               DisplayAdapter::hercules, DisplayAdapter::cga}) {
    SCOPED_TRACE(int(build));
    power_on(build);
    at_key_wait.clear();
    pc::TextScreen before{}, after{};
    // 0 means "not reached yet", which works only because both waits start at a nonzero tick.
    uint32_t pre_game = 0, playing = 0; // ticks at which they began
    // The first wait is the menu: its screen and tick are kept, and 'p' is the answer.
    look_then_key(
        [&] {
          before = pc::scan_out().text;
          pre_game = pc::ticks();
        },
        'p');
    look_then_key([&] { playing = pc::ticks(); }, kEnter); // the first briefing
    at_key_wait.push_back([&] {
      after = pc::scan_out().text;
      throw KeysRanOut{};
    });
    // Keys also arrive straight from ticks, not only from key waits. Space goes 3 ticks after the
    // menu wait while no play has begun, and Esc goes 4 ticks after play begins. The next key wait
    // then takes the screen that is compared.
    host.on_tick = [&](uint32_t tick) {
      if (playing == 0 && tick == pre_game + 3)
        pc::key_arrive(kSpace);
      if (playing != 0 && tick == playing + 4)
        pc::key_arrive(kEsc);
    };
    EXPECT_THROW(game_program(), KeysRanOut);
    // The hook captures locals of this loop by reference, so it must be cleared before they go out
    // of scope.
    host.on_tick = nullptr;
    ASSERT_NE(playing, 0u) << "no game was played";
    EXPECT_FALSE(before.cursor_visible);
    EXPECT_EQ(after.cursor_visible, before.cursor_visible);
    EXPECT_EQ(after.cursor_start, before.cursor_start);
    EXPECT_EQ(after.cursor_end, before.cursor_end);
    EXPECT_EQ(after.cursor_column, before.cursor_column);
    EXPECT_EQ(after.cursor_row, before.cursor_row);
    EXPECT_TRUE(std::equal(std::begin(after.cells), std::end(after.cells), before.cells));
  }
}

TEST_F(MenuTest, ExitAsksAboutUnsavedScoresFirst) {
  struct Case {
    const char *what;
    uint8_t unsaved;
    // Every case checks that exit_program returns 0 and restores the screen. That covers 'N', ' ',
    // 'n' and Esc as exit answers. Both 'Y' and 'y' save the scores.
    uint16_t save_answer; // 0: not asked
    uint16_t exit_answer;
    bool saved;
  } cases[] = {
      {"nothing unsaved", 0, 0, 'N', false},
      {"saved, then stays", 0xFF, 'Y', ' ', true},
      {"small y saves too", 0xFF, 'y', 'n', true},
      {"not saved", 0xFF, 'n', 0x011B, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The file is removed and the scores reloaded first, so that its existence afterwards reflects
    // only this case's save.
    fs::remove(dir / "KESTRAX.SCR");
    load_scores();
    g_unsaved_scores = c.unsaved;
    draw_title_page();
    std::string before = screen();
    if (c.save_answer != 0)
      look_then_key(
          [] {
            EXPECT_EQ(text_at(23, 13, 35), "Unsaved scores. Save scores? (Y/N):");
            EXPECT_EQ(char_at(15, 11), 0xD5);
            EXPECT_EQ(char_at(64, 15), 0xBE);
            EXPECT_EQ(attr_at(30, 13), 0x4F);
            pc::TextScreen text = pc::scan_out().text;
            EXPECT_TRUE(text.cursor_visible);
            EXPECT_EQ(text.cursor_start, 0);
            EXPECT_EQ(text.cursor_end, 15);
          },
          c.save_answer);
    look_then_key(
        [] {
          EXPECT_EQ(text_at(33, 13, 13), "Exit?  (Y/N):");
          EXPECT_EQ(char_at(20, 11), 0xD5);
          EXPECT_EQ(char_at(59, 15), 0xBE);
          // Column 15 lies inside the save panel (15..64) but outside the exit panel (20..59).
          // Finding the title fill there shows the first panel was removed before the second was
          // drawn.
          EXPECT_EQ(char_at(15, 13), 0xB0) << "the first question is closed";
          EXPECT_EQ(attr_at(40, 13), 0x4F);
        },
        c.exit_answer);
    EXPECT_EQ(exit_program(0), 0);
    // An empty hook list shows that every expected question was actually asked.
    EXPECT_TRUE(at_key_wait.empty());
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(fs::exists(dir / "KESTRAX.SCR"), c.saved);
    // The unsaved flag is cleared only when the scores were saved.
    EXPECT_EQ(g_unsaved_scores, c.saved ? 0 : c.unsaved);
  }
}

TEST_F(MenuTest, YesLeavesByePanelAndEndsWithCodeZero) {
  load_scores();
  draw_title_page();
  // A single key is enough only because no save question comes before the exit question.
  keys({'Y'});
  int code = -1;
  // Leaving the program is signalled by throwing pc::ProgramExit, which carries the exit code.
  try {
    exit_program(0);
  } catch (const pc::ProgramExit &exit) {
    code = exit.code;
  }
  EXPECT_EQ(code, 0);
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column) {
      bool panel = row >= 10 && row <= 12 && column >= 15 && column <= 65;
      if (!panel) {
        ASSERT_EQ(char_at(column, row), ' ') << column << "," << row;
        ASSERT_EQ(attr_at(column, row), 0x07) << column << "," << row;
      } else {
        ASSERT_EQ(attr_at(column, row), 0x0C) << column << "," << row;
      }
    }
  EXPECT_EQ(char_at(15, 10), 0xD5);
  EXPECT_EQ(char_at(65, 12), 0xBE);
  // The panel's inside runs from column 16 to column 64: 22 spaces, "Bye." and 23 spaces make 49
  // columns, which puts "Bye." at column 38.
  EXPECT_EQ(text_at(16, 11, 49), std::string(22, ' ') + "Bye." + std::string(23, ' '));
  pc::TextScreen text = pc::scan_out().text;
  EXPECT_EQ(text.cursor_column, 0);
  EXPECT_EQ(text.cursor_row, 24);
  EXPECT_EQ(text.cursor_start, 0);
  EXPECT_EQ(text.cursor_end, 15);
}

} // namespace
} // namespace frontend_test
