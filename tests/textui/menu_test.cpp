/*
 * Runs run_menu and run_menu_at against a five-item table that holds a separator and an item
 * without a handler. Every handler is record, which logs its argument and a snapshot of the whole
 * text screen, then answers from the results queue. SetUp empties all three vectors before each
 * test. Keys are queued before run is called, with '?' as the exit key. The snapshots let a test
 * read the bar and the window as they were while a handler ran.
 */
#include <vector>

#include "text_machine.h"

namespace textui_test {
namespace {

// What each handler call saw, and what the handlers answer in turn.
std::vector<uint16_t> calls;
std::vector<std::string> screens_seen;
std::vector<uint16_t> results;

// Answers are taken first in, first out, so a test scripts how each handler call ends. With the
// queue empty it returns 0, which in these tests keeps the menu open.
uint16_t record(uint16_t argument) {
  calls.push_back(argument);
  screens_seen.push_back(screen());
  if (results.empty())
    return 0;
  uint16_t result = results.front();
  results.erase(results.begin());
  return result;
}

// The fourth field is the argument record receives, so calls names the items that ran. The third
// is the hot key, matched in either case, as 'G' shows. 'Nothing' has a key but no handler.
const MenuItem items[] = {
    {"  Alpha", record, 'a', 1, kMenuItem},  {"Beta long", record, 'b', 2, kMenuItem},
    {"", nullptr, 0, 0, kMenuSeparator},     {"Gamma", record, 'g', 3, kMenuItem},
    {"Nothing", nullptr, 'n', 4, kMenuItem}, {"", nullptr, 0, 0, kMenuEnd},
};
// Width 9: the window spans x..x+12 and y..y+6.
constexpr int kX = 10, kY = 5;

class Menu : public TextMachine {
protected:
  void SetUp() override {
    TextMachine::SetUp();
    calls.clear();
    screens_seen.clear();
    results.clear();
  }
  // The window sits at kX, kY with attributes 0x03, 0x1F and 0x0F. The tests find 0x03 on the
  // window body, 0x1F on the bar and 0x0F on the title, and '?' is the exit key.
  static int run(uint16_t flags = 0, const char *title = "") {
    return run_menu(title, kX, kY, 0x03, 0x1F, 0x0F, '?', flags, items);
  }
  // Snapshots use 160 bytes a row, character then attribute for each cell, so column 12 of row 7
  // is at 7 * 160 + 24, plus one for the attribute.
  static uint8_t seen_attr(size_t call, int column, int row) {
    return static_cast<uint8_t>(screens_seen.at(call)[row * 160 + column * 2 + 1]);
  }
  static uint8_t seen_char(size_t call, int column, int row) {
    return static_cast<uint8_t>(screens_seen.at(call)[row * 160 + column * 2]);
  }
};

TEST_F(Menu, KeysMoveTheBarWithWrapsAndHotKeys) {
  constexpr uint16_t D = kKeyDown, U = kKeyUp, E = kKeyEnter;
  struct Case {
    const char *name;
    std::vector<uint16_t> keys;
    std::vector<uint16_t> calls;
  };
  const Case cases[] = {
      {"enter runs the first", {E}, {1}},
      {"down", {D, E}, {2}},
      {"down steps over the separator", {D, D, E}, {3}},
      {"down on the last wraps to the first", {D, D, D, D, E}, {1}},
      {"up on the first wraps to the last", {U, U, E}, {3}}, // the last has no handler
      {"up steps over the separator", {U, U, U, E}, {2}},
      {"capital hot key runs at once", {'G'}, {3}},
      {"small hot key runs at once and stays selected", {'b', E}, {2, 2}},
      {"an item without handler does nothing", {'n', U, E}, {3}},
      {"other keys change nothing", {'z', 0x3B00, kKeyEsc, E}, {1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    for (uint16_t key : c.keys)
      ASSERT_TRUE(pc::key_arrive(key));
    // The exit key ends every case, so each run returns 0 and all queued keys are used.
    ASSERT_TRUE(pc::key_arrive('?'));
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(pc::keys_waiting(), 0);
  }
}

TEST_F(Menu, LayoutAndTheBarWhileAHandlerRuns) {
  keys({kKeyDown, 'a', '?'});
  run(0, "[ Menu ]");
  ASSERT_EQ(calls.size(), 1u);
  // Window, title on its top border, items, separator joining both sides.
  EXPECT_EQ(seen_char(0, 10, 5), 0xD5);
  EXPECT_EQ(seen_char(0, 22, 11), 0xBE);
  // The title starts three columns right of the left corner, at x + 3, in its own attribute 0x0F.
  EXPECT_EQ(seen_char(0, 13, 5), '[');
  EXPECT_EQ(seen_attr(0, 13, 5), 0x0F);
  EXPECT_EQ(seen_char(0, 14, 5), ' ');
  EXPECT_EQ(seen_char(0, 15, 5), 'M');
  EXPECT_EQ(seen_char(0, 12, 7), 'B');
  EXPECT_EQ(seen_char(0, 12, 9), 'G');
  EXPECT_EQ(seen_char(0, 10, 8), 0xC3);
  // The separator is row y + 3, between Beta on row 7 and Gamma on row 9.
  for (int column = 11; column <= 21; ++column)
    EXPECT_EQ(seen_char(0, column, 8), 0xC4);
  EXPECT_EQ(seen_char(0, 22, 8), 0xB4);
  // The hot key moved the bar: the old one is back in the window's colour,
  // the running item blinks over the full width.
  for (int column = 12; column <= 20; ++column) {
    // 0x83 is the window colour 0x03 with the top bit set, and it spans the nine item columns
    // 12..20.
    EXPECT_EQ(seen_attr(0, column, 7), 0x03);
    EXPECT_EQ(seen_attr(0, column, 6), 0x83);
  }
  // The margin columns on either side of the items keep the plain colour.
  EXPECT_EQ(seen_attr(0, 11, 6), 0x03);
  EXPECT_EQ(seen_attr(0, 21, 6), 0x03);
}

TEST_F(Menu, SelectionBarPaddedToTheWidth) {
  std::string waiting;
  // Once both Down keys are used the menu waits for a key. The hook captures the screen at that
  // moment, then supplies the exit key so that run returns.
  host_.on_keys_out = [&] {
    waiting = screen();
    pc::key_arrive('?');
  };
  keys({kKeyDown, kKeyDown});
  run();
  ASSERT_FALSE(waiting.empty());
  // Gamma's bar is nine cells, five letters and four padding spaces, all in 0x1F; the row starts
  // at 9 * 160 + 12 * 2.
  EXPECT_EQ(waiting.substr(9 * 160 + 12 * 2, 18), std::string("G\x1F"
                                                              "a\x1F"
                                                              "m\x1F"
                                                              "m\x1F"
                                                              "a\x1F"
                                                              " \x1F"
                                                              " \x1F"
                                                              " \x1F"
                                                              " \x1F"));
  EXPECT_EQ(static_cast<uint8_t>(waiting[6 * 160 + 12 * 2 + 1]), 0x03);
  EXPECT_EQ(static_cast<uint8_t>(waiting[7 * 160 + 20 * 2 + 1]), 0x03);
}

TEST_F(Menu, CentredWindowAndLongTitleCut) {
  keys({'a', '?'});
  // With kMenuCentred the column comes from the window width rather than kX, while the row stays
  // kY.
  run(kMenuCentred, "ABCDEFGHIJKLMNOP");
  ASSERT_EQ(calls.size(), 1u);
  // 40 - 12 / 2 = 34; the title is cut to 9 characters.
  EXPECT_EQ(seen_char(0, 34, 5), 0xD5);
  EXPECT_EQ(seen_char(0, 46, 5), 0xB8);
  std::string title;
  for (int column = 37; column < 46; ++column)
    title += static_cast<char>(seen_char(0, column, 5));
  EXPECT_EQ(title, "ABCDEFGHI");
  // Columns 35 and 36, between the corner and the title, keep the border line.
  EXPECT_EQ(seen_char(0, 36, 5), 0xCD);
}

TEST_F(Menu, HandlerResultsMarkUnmarkAndClose) {
  // Results follow call order: 1 after Alpha marks it, 0 after Beta keeps the menu open, 2 after
  // Alpha removes the mark, 0 again, and 4 after Gamma's hot key closes the menu without the exit
  // key.
  results = {1, 0, 2, 0, 4};
  keys({kKeyEnter, kKeyDown, kKeyEnter, kKeyUp, kKeyEnter, kKeyDown, kKeyEnter, 'g'});
  fill_pattern();
  std::string before = screen();
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(calls, (std::vector<uint16_t>{1, 2, 1, 2, 3}));
  // The mark is character 0x07 in margin column 11 of Alpha's row, in the window colour; it shows
  // in the next call's snapshot.
  EXPECT_EQ(seen_char(1, 11, 6), 0x07);
  EXPECT_EQ(seen_attr(1, 11, 6), 0x03);
  EXPECT_EQ(seen_char(3, 11, 6), ' ');
  // Closing on result 4 restores the patterned screen.
  EXPECT_EQ(screen(), before);
}

TEST_F(Menu, ExitKeyRestoresTheScreen) {
  fill_pattern();
  std::string before = screen();
  keys({kKeyDown, '?', 'a'});
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(screen(), before);
  // The menu reads nothing past the exit key, so 'a' stays queued.
  EXPECT_EQ(pc::keys_waiting(), 1);
}

TEST_F(Menu, WithoutExitKeyOnlyAHandlerCloses) {
  results = {0, 4};
  keys({kKeyEnter, '?', kKeyEnter});
  // With an exit key of 0, '?' is an ordinary key, and only result 4 from the second Enter ends
  // the menu.
  EXPECT_EQ(run_menu_at(kX, kY, 0x03, 0x70, 0, 0, items), 0);
  EXPECT_EQ(calls, (std::vector<uint16_t>{1, 1}));
  // The running item blinks in 0x83, taken from the window colour 0x03 and not from the bar colour
  // 0x70.
  EXPECT_EQ(seen_attr(0, 12, 6), 0x83);
}

} // namespace
} // namespace textui_test
