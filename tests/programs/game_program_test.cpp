// KXEGAHI run headless in a directory of its own: the title page, the main
// menu and its pages, the score file and leaving the program.
#include <map>

#include <gtest/gtest.h>

#include "menu_pages.h"
#include "program_run.h"

namespace frontend_test {
namespace {

using program_run::GameDirectory;

// KXEGAHI run in `dir`; its exit status.
int run_game(const GameDirectory &dir, const std::string &script, const std::string &options = "") {
  return program_run::run_program(dir.path(), "KXEGAHI", script, options);
}

Entry default_entries[10];
struct DefaultEntries {
  DefaultEntries() {
    for (Entry &entry : default_entries)
      entry = {500, std::string(25, '.')};
  }
} fill_defaults;

// A score file of ten records: the score little-endian, then 50 name bytes.
std::string score_file(const Entry (&entries)[10], char after_nul = 0) {
  std::string bytes;
  for (const Entry &entry : entries) {
    bytes += static_cast<char>(entry.score & 0xFF);
    bytes += static_cast<char>(entry.score >> 8);
    std::string name = entry.name + '\0';
    name.resize(50, after_nul);
    bytes += name;
  }
  return bytes;
}

TEST(GameProgram, MenuPagesQuestionsAndExit) {
  GameDirectory dir;
  int status = run_game(dir, "3 text menu.txt\n"
                             "4 key ?\n"
                             "5 text help.txt\n"
                             "6 key Space\n"
                             "7 text again.txt\n"
                             "8 key i\n"
                             "9 text introduction.txt\n"
                             "10 key Space\n"
                             "11 key Down Down Enter\n"
                             "12 text review.txt\n"
                             "13 key Space\n"
                             "14 key Down\n"
                             "15 key Enter\n"
                             "16 text exit.txt\n"
                             "17 key n\n"
                             "18 text stayed.txt\n"
                             "19 key E\n"
                             "20 key y\n"
                             "21 text after.txt\n"
                             "40 quit\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.read("menu.txt"), menu_page().dump());
  EXPECT_EQ(dir.read("help.txt"), help_page().dump());
  EXPECT_EQ(dir.read("again.txt"), menu_page().dump());
  EXPECT_EQ(dir.read("introduction.txt"), introduction_page().dump());
  EXPECT_EQ(dir.read("review.txt"), review_page(default_entries, 500).dump());
  EXPECT_EQ(dir.read("exit.txt"), exit_question(false).dump());
  EXPECT_EQ(dir.read("stayed.txt"), menu_page().dump());
  EXPECT_FALSE(dir.exists("after.txt")) << "\"Y\" did not end the program";
  EXPECT_FALSE(dir.exists("KESTRAX.SCR")) << "nothing was saved";
}

TEST(GameProgram, ScoreFileIsReadShownAndSavedBack) {
  GameDirectory dir;
  Entry entries[10];
  for (int i = 0; i < 10; ++i)
    entries[i] = {unsigned(60000 - 5000 * i), "PLAYER" + std::to_string(i) + std::string(18, '.')};
  // Bytes after a name's NUL are the file's own and go back as they came.
  std::string file = score_file(entries, 'x');
  dir.write("kestrax.scr", file);
  int status = run_game(dir, "3 state start.json\n"
                             "4 key r\n"
                             "5 text review.txt\n"
                             "6 key Space s\n"
                             "7 state saved.json\n"
                             "20 quit\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.read("review.txt"), review_page(entries, 60000).dump());
  std::string state = dir.read("start.json");
  EXPECT_NE(state.find("\"high_score\":60000,"), std::string::npos) << state;
  EXPECT_NE(state.find("\"unsaved_scores\":0"), std::string::npos) << state;
  EXPECT_NE(state.find("\"scores\":[[60000,\"PLAYER0..................\"],[55000,"),
            std::string::npos)
      << state;
  EXPECT_EQ(dir.read("kestrax.scr"), file);
  EXPECT_FALSE(dir.exists("KESTRAX.$$$"));
}

TEST(GameProgram, SaveScoreWritesTheDefaultTable) {
  GameDirectory dir;
  int status = run_game(dir, "3 key s\n"
                             "20 quit\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.read("KESTRAX.SCR"), score_file(default_entries));
}

TEST(GameProgram, WithoutASoundCardTheTitlePageSaysSo) {
  GameDirectory dir;
  EXPECT_EQ(run_game(dir, "3 text menu.txt\n20 quit\n", "--no-fm"), 0);
  EXPECT_EQ(dir.read("menu.txt"), menu_page(false).dump());
}

TEST(GameProgram, EveryBuildOpensOnTheSameMenu) {
  for (const char *program : {"KXEGALO", "KXHERC", "KXCOLOR"}) {
    SCOPED_TRACE(program);
    GameDirectory dir;
    EXPECT_EQ(program_run::run_program(dir.path(), program, "3 text menu.txt\n20 quit\n"), 0);
    EXPECT_EQ(dir.read("menu.txt"), menu_page().dump());
  }
}

// The screen captures show the cursor: none beside the bar after a game.
TEST(GameProgram, PlayComesBackToTheMenuAsItWas) {
  GameDirectory dir;
  int status = run_game(dir, "2 screen before.png\n"
                             "3 key P\n"
                             "6 key Space\n"
                             "10 key Enter\n"
                             "14 key Esc\n"
                             "24 text menu.txt\n"
                             "24 screen after.png\n"
                             "25 key Down Enter\n"
                             "26 text introduction.txt\n"
                             "40 quit\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.read("menu.txt"), menu_page().dump());
  ASSERT_TRUE(dir.exists("before.png"));
  EXPECT_TRUE(dir.read("after.png") == dir.read("before.png")) << "the menu looks different";
  // The menu goes on from the play item.
  EXPECT_EQ(dir.read("introduction.txt"), introduction_page().dump());
}

// A script built out of order: actions by tick, the script in tick order.
struct Script {
  std::multimap<int, std::string> actions;
  void add(int tick, const std::string &action) { actions.emplace(tick, action); }
  std::string text() const {
    std::string script;
    for (const auto &[tick, action] : actions)
      script += std::to_string(tick) + " " + action + "\n";
    return script;
  }
};

// Enter every 20 ticks flies a whole game: each briefing is passed, and the
// jets are lost one after the other without a point scored.
Script enter_every_20_ticks(int until) {
  Script script;
  script.add(5, "key p");
  script.add(10, "key Space");
  for (int t = 20; t < until; t += 20)
    script.add(t, "key Enter");
  return script;
}

TEST(GameProgram, AQualifyingGameTakesTheNameAndExitAsksToSaveIt) {
  GameDirectory dir;
  Entry zeros[10];
  for (int i = 0; i < 10; ++i)
    zeros[i] = {0, "ZERO" + std::to_string(i) + std::string(20, '.')};
  dir.write("KESTRAX.SCR", score_file(zeros));

  // First run: where the game ends. The name entry follows the game over,
  // whose "GAME OVER" slides down for 50 frames before a short pause.
  constexpr int kTicks = 8000;
  Script script = enter_every_20_ticks(kTicks);
  for (int t = 15; t < kTicks; t += 5)
    script.add(t, "state s" + std::to_string(t) + ".json");
  script.add(kTicks, "quit");
  ASSERT_EQ(run_game(dir, script.text()), 0);
  int over = 0;
  for (int t = 15; t < kTicks && over == 0; t += 5)
    if (dir.read("s" + std::to_string(t) + ".json").find("\"screen\":\"game_over\"") !=
        std::string::npos)
      over = t;
  ASSERT_GT(over, 0) << "no game over within " << kTicks << " ticks";
  int entry = over + 55;

  // Second run: the same keys until then; the name is typed once the game
  // over's pause has surely passed.
  Grid entry_page;
  entry_page.panel(0, 0, 79, 24, 0xB0);
  entry_page.panel(10, 8, 69, 15, ' ');
  entry_page.text(12, 11, "You've qualified to have your name on the high-score list");
  entry_page.text(12, 12, "Enter your name:");
  dir.write("KESTRAX.SCR", score_file(zeros));
  script = enter_every_20_ticks(over);
  const std::pair<int, const char *> after_entry[] = {
      {59, "text entry.txt"}, {60, "type Ace"},
      {61, "key Enter"},      {62, "text review.txt"},
      {63, "key Space"},      {70, "state pre_game.json"},
      {71, "key Esc"},        {80, "text menu.txt"},
      {81, "key e"},          {82, "text unsaved.txt"},
      {83, "key y"},          {84, "text exit.txt"},
      {85, "key n"},          {86, "state menu.json"},
      {90, "quit"},
  };
  for (auto [after, action] : after_entry)
    script.add(entry + after, action);
  ASSERT_EQ(run_game(dir, script.text(), "--games-log games.log"), 0);
  // The games log names the game by its score, missions, length (from the
  // Space that started it to its game over, seen every 5 ticks) and the
  // name typed; Esc on the pre-game screen starts no other.
  std::string log = dir.read("games.log");
  const std::string head = "{\"program\":\"KXEGAHI\",\"score\":0,\"missions\":1,\"ticks\":";
  const std::string tail = ",\"finished\":true,\"name\":\"Ace\"}\n";
  ASSERT_EQ(log.rfind(head, 0), 0u) << log;
  ASSERT_GT(log.size(), head.size() + tail.size()) << log;
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << log;
  int ticks = std::stoi(log.substr(head.size()));
  EXPECT_GT(ticks, over - 15);
  EXPECT_LE(ticks, over - 10);

  EXPECT_EQ(dir.read("entry.txt"), entry_page.dump());
  Entry table[10];
  table[0] = {0, "Ace" + std::string(22, '.')};
  for (int i = 1; i < 10; ++i)
    table[i] = zeros[i - 1];
  Grid review = entry_page;
  review.text(28, 12, "Ace");
  review.panel(5, 5, 74, 19, ' ');
  review.text(32, 5, "[ Score Review ]");
  for (int i = 0; i < 10; ++i) {
    review.text(7, 7 + i, std::to_string(i + 1));
    review.text(10, 7 + i, table[i].name);
    review.text(38, 7 + i, "0");
  }
  review.text(50, 7, "Highscore is: 0");
  review.text(25, 18, "---Press any key to continue---");
  EXPECT_EQ(dir.read("review.txt"), review.dump());

  std::string state = dir.read("pre_game.json");
  EXPECT_NE(state.find("\"screen\":\"pre_game\""), std::string::npos) << state;
  EXPECT_NE(state.find("\"unsaved_scores\":255"), std::string::npos);
  EXPECT_NE(state.find("\"scores\":[[0,\"Ace......................\"],[0,\"ZERO0"),
            std::string::npos);
  // ESC on the pre-game screen after a game over goes back to the menu.
  EXPECT_EQ(dir.read("menu.txt"), menu_page().dump());
  EXPECT_EQ(dir.read("unsaved.txt"), exit_question(true).dump());
  EXPECT_EQ(dir.read("exit.txt"), exit_question(false).dump());
  EXPECT_NE(dir.read("menu.json").find("\"unsaved_scores\":0"), std::string::npos);
  EXPECT_EQ(dir.read("KESTRAX.SCR"), score_file(table));
}

// Once the script has nothing left, a program that only polls the keyboard
// is given 60 s of virtual time (1092.4 ticks from the first poll after the
// last action), then the run ends with status 3; in play, a lost jet's next
// briefing may wait for Enter first.
TEST(GameProgram, ARunWhoseScriptEndsWhileTheGamePollsEnds) {
  struct Case {
    const char *what, *script, *screen;
    bool polls_to_the_end;
  } cases[] = {
      {"pre-game screen", "5 key p\n30 state s.json\n", "pre_game", true},
      {"play", "5 key p\n10 key Space\n20 key Enter\n30 state s.json\n", "playing", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    GameDirectory dir;
    EXPECT_EQ(run_game(dir, c.script), 3);
    EXPECT_NE(dir.read("s.json").find(std::string("\"screen\":\"") + c.screen + "\""),
              std::string::npos);
    std::string log = dir.read("log.txt");
    size_t at = log.find(": tick ");
    bool polled =
        log.find("polled for keys for 60 s and the script has none left") != std::string::npos;
    EXPECT_TRUE(polled || (!c.polls_to_the_end && log.find("waits for a key") != std::string::npos))
        << log;
    if (c.polls_to_the_end) {
      ASSERT_NE(at, std::string::npos) << log;
      long tick = std::strtol(log.c_str() + at + 7, nullptr, 10);
      EXPECT_GE(tick, 30 + 1092);
      EXPECT_LE(tick, 31 + 1094);
    }
  }
}

} // namespace
} // namespace frontend_test
