// Whole games of KXEGAHI run headless under a script: briefings, play, lost
// jets, game over and the way back to the menu.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using program_run::read_file;
using program_run::state_field;

// The text after "name": in a state capture, up to the next comma or brace.
std::string value_of(const std::string &json, const std::string &name) {
  size_t at = json.find("\"" + name + "\":");
  if (at == std::string::npos)
    return "";
  at += name.size() + 3;
  return json.substr(at, json.find_first_of(",}", at) - at);
}
std::string screen_of(const std::string &json) {
  std::string value = value_of(json, "screen");
  return value.size() < 2 ? "" : value.substr(1, value.size() - 2);
}

// Pixels of colour `rgb` in rows top..bottom of a PNG capture; -1 when it
// cannot be read.
int count_rgb(const fs::path &path, uint32_t rgb, int top, int bottom) {
  program_run::Png png;
  if (!program_run::read_png(path, png))
    return -1;
  return png.count(rgb, 0, top, png.width - 1, bottom);
}

constexpr uint32_t kGreen = 0x00AA00, kCyan = 0x00AAAA, kYellow = 0xFFFF55;

class MissionsScenario : public ::testing::Test {
protected:
  fs::path dir;

  void SetUp() override {
    dir = fs::path(KX_BINARY_DIR) / "scenario_missions";
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // The menu's play item at tick 5, any key on the pre-game screen at 10.
  int run(const std::string &script) {
    return program_run::run_program(dir, "KXEGAHI", "5 key p\n10 key Space\n" + script);
  }
  std::string state(const std::string &name) { return read_file(dir / name); }
};

TEST_F(MissionsScenario, NewGameOpensTheFirstBriefingAndEnterStartsIt) {
  ASSERT_EQ(run("20 state briefing.json\n"
                "20 screen briefing.png\n"
                "22 key Esc\n"
                "26 state still.json\n"
                "28 key Enter\n"
                "32 state playing.json\n"
                "40 key Esc\n"
                "50 text menu.txt\n"
                "60 quit\n"),
            0)
      << read_file(dir / "log.txt");

  std::string s = state("briefing.json");
  EXPECT_EQ(screen_of(s), "briefing");
  EXPECT_EQ(state_field(s, "mission"), 1);
  EXPECT_EQ(state_field(s, "targets_left"), 3);
  EXPECT_EQ(state_field(s, "jets"), 5);
  EXPECT_EQ(state_field(s, "briefing_due"), 0);
  EXPECT_EQ(state_field(s, "restart"), 0);
  // The text in green from row 40, "PRESS ENTER TO CONTINUE" in cyan at 170.
  EXPECT_GT(count_rgb(dir / "briefing.png", kGreen, 40, 56), 200);
  EXPECT_GT(count_rgb(dir / "briefing.png", kCyan, 170, 176), 200);

  EXPECT_EQ(screen_of(state("still.json")), "briefing"); // ESC does nothing here

  s = state("playing.json");
  EXPECT_EQ(screen_of(s), "playing");
  EXPECT_EQ(state_field(s, "player_x"), 109);
  EXPECT_EQ(state_field(s, "player_y"), 318);
  EXPECT_EQ(state_field(s, "player_alive"), 1);
  EXPECT_NE(s.find("\"enable\":{\"tanks\":1,\"bombers\":1,\"enemy_jets\":1,\"oil_tankers\":0"),
            std::string::npos);

  // ESC in play leaves play mode for the menu's text screen.
  EXPECT_TRUE(fs::exists(dir / "menu.txt"));
}

TEST_F(MissionsScenario, AWholeGameWithOnlyEnterEndsInGameOverAndEscLeaves) {
  // First run: Enter every 20 ticks, a capture every 10, until game over.
  constexpr int kTicks = 10000;
  std::string script;
  for (int t = 15; t < kTicks; t += 5) {
    if (t % 20 == 0)
      script += std::to_string(t) + " key Enter\n";
    if (t % 10 == 5)
      script += std::to_string(t) + " state s" + std::to_string(t) + ".json\n";
  }
  ASSERT_EQ(run(script + std::to_string(kTicks) + " quit\n"), 0) << read_file(dir / "log.txt");

  int game_over = 0;
  long last_jets = 5;
  bool played = false;
  for (int t = 15; t < kTicks && game_over == 0; t += 10) {
    std::string s = state("s" + std::to_string(t) + ".json");
    std::string screen = screen_of(s);
    played = played || screen == "playing";
    long jets = state_field(s, "jets");
    if (screen == "game_over")
      game_over = t;
    else if (t > 30) {
      // Jets only go down, one at a time, and the same mission restarts.
      EXPECT_TRUE(jets == last_jets || jets == last_jets - 1) << t;
      EXPECT_EQ(state_field(s, "mission"), 1) << t;
      last_jets = jets;
    }
  }
  ASSERT_GT(game_over, 0) << "no game over within " << kTicks << " ticks";
  EXPECT_TRUE(played);

  // Second run: the same until game over, then no key until ESC.
  script.clear();
  for (int t = 20; t < game_over; t += 20)
    script += std::to_string(t) + " key Enter\n";
  int g = game_over;
  script += std::to_string(g) + " state over.json\n" + std::to_string(g) + " screen over.png\n" +
            std::to_string(g + 190) + " state pre_game.json\n" + std::to_string(g + 200) +
            " key Esc\n" + std::to_string(g + 240) + " text menu.txt\n" + std::to_string(g + 260) +
            " quit\n";
  fs::remove(dir / "menu.txt");
  ASSERT_EQ(run(script), 0) << read_file(dir / "log.txt");

  std::string s = state("over.json");
  EXPECT_EQ(screen_of(s), "game_over");
  EXPECT_EQ(state_field(s, "jets"), 0);
  EXPECT_GT(count_rgb(dir / "over.png", kYellow, 50, 105), 100); // "GAME OVER"
  s = state("pre_game.json");
  EXPECT_EQ(screen_of(s), "pre_game");
  EXPECT_EQ(state_field(s, "jets"), 0);
  EXPECT_TRUE(fs::exists(dir / "menu.txt")); // ESC there left play mode
}

} // namespace
