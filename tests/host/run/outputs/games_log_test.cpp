/*
 * Tests the games log: a game moment read from a report's JSON, the player's name read off a Score
 * Review text screen, and a GameTracker that turns a run's moments into one JSON line per game.
 * The tracker takes moments through look, asks for the text screen once a game is over, and hands
 * out its lines through take_lines; end closes a game still in play.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/run/outputs/games_log.h"

namespace {

using host::GameMoment;
using host::GameTracker;

// A text screen holding `rows` (row, column, text).
pc::TextScreen screen_with(std::initializer_list<std::tuple<int, int, const char *>> rows) {
  pc::TextScreen screen{};
  // Every cell starts as a space with attribute 0x07; text gets attribute 0x0E, row-major at 80
  // cells a row, so row 7 column 38 is cell 598.
  for (uint16_t &cell : screen.cells)
    cell = 0x0720;
  for (auto [row, column, text] : rows)
    for (size_t i = 0; i < std::strlen(text); ++i)
      screen.cells[row * 80 + column + static_cast<int>(i)] =
          static_cast<uint16_t>(0x0E00 | static_cast<unsigned char>(text[i]));
  return screen;
}

pc::TextScreen review(const char *top_name, const char *top_score) {
  // Two entries, the given one on row 7 and ZERO0 with 400 on row 8, then the prompt on row 18
  // that shows the screen is drawn whole.
  return screen_with({{5, 32, "[ Score Review ]"},
                      {7, 10, top_name},
                      {7, 38, top_score},
                      {8, 10, "ZERO0...................."},
                      {8, 38, "400"},
                      {18, 25, "---Press any key to continue---"}});
}

TEST(GamesLog, ReadsTheReportsFieldsAndNotKxstarts) {
  std::optional<GameMoment> m = host::read_game_moment(
      "{\"score\":1200,\"high_score\":5000,\"jets\":3,\"mission\":2,\"screen\":\"playing\"}", 77);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->score, 1200);
  EXPECT_EQ(m->mission, 2);
  EXPECT_EQ(m->screen, "playing");
  EXPECT_EQ(m->tick, 77u);
  // An object without the report's fields gives no moment.
  EXPECT_FALSE(host::read_game_moment("{}", 1));
}

TEST(GamesLog, NameComesFromTheReviewRowOfTheScore) {
  EXPECT_EQ(host::name_in_score_review(review("Ace......................", "1200"), 1200), "Ace");
  // The score picks the row: 400 matches row 8, and the dots after a name are not part of it.
  EXPECT_EQ(host::name_in_score_review(review("Ace......................", "1200"), 400), "ZERO0");
  EXPECT_EQ(host::name_in_score_review(review("<b>\"x\"..................", "9"), 9), "<b>\"x\"");
  // Not yet drawn whole: no prompt row.
  pc::TextScreen half = review("Ace......................", "1200");
  half.cells[18 * 80 + 25] = 0x0720;
  EXPECT_EQ(host::name_in_score_review(half, 1200), "");
}

// Moments of a run: a game to its game over and name entry, then one that
// is still in play when the run ends; one left by Esc for the menu.
TEST(GamesLog, WritesEachGameOnceWithItsEnd) {
  GameTracker t;
  t.set_program("KXEGAHI");
  pc::TextScreen text = review("Ace......................", "1200");
  t.look({"pre_game", 0, 1, 10}, nullptr);
  t.look({"briefing", 0, 1, 20}, nullptr);
  t.look({"playing", 600, 1, 100}, nullptr);
  t.look({"briefing", 800, 2, 300}, nullptr);
  t.look({"playing", 1200, 2, 400}, nullptr);
  EXPECT_EQ(t.take_lines(), "");
  t.look({"game_over", 1200, 2, 500}, nullptr);
  EXPECT_TRUE(t.wants_text());
  t.look({"game_over", 1200, 2, 560}, &text);
  // The finished game's line is not handed out yet; both lines come after end.
  EXPECT_EQ(t.take_lines(), "");
  t.look({"pre_game", 0, 1, 600}, nullptr);
  t.look({"briefing", 0, 1, 650}, nullptr);
  t.look({"playing", 50, 1, 700}, nullptr);
  t.end();
  // Ticks run from the first briefing to the first game_over, 500 - 20 = 480, and for the game
  // still in play 700 - 650 = 50; missions is the last mission seen.
  EXPECT_EQ(t.take_lines(), "{\"program\":\"KXEGAHI\",\"score\":1200,\"missions\":2,\"ticks\":480,"
                            "\"finished\":true,\"name\":\"Ace\"}\n"
                            "{\"program\":\"KXEGAHI\",\"score\":50,\"missions\":1,\"ticks\":50,"
                            "\"finished\":false,\"name\":\"\"}\n");

  GameTracker esc;
  esc.set_program("KXHERC");
  esc.look({"briefing", 0, 1, 5}, nullptr);
  esc.look({"playing", 300, 1, 50}, nullptr);
  // Going back to pre_game ends the game unfinished; its ticks stop at the last playing moment, 50
  // - 5 = 45.
  esc.look({"pre_game", 300, 1, 90}, nullptr); // Esc, the menu, play again
  esc.end();
  EXPECT_EQ(esc.take_lines(), "{\"program\":\"KXHERC\",\"score\":300,\"missions\":1,\"ticks\":45,"
                              "\"finished\":false,\"name\":\"\"}\n");
}

} // namespace
