// KXEGAHI run headless under a script: the state captures and the screen.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using program_run::read_file;
using program_run::read_png;
using program_run::state_field;

// The active shots, as written: [[x,y,dx],...].
std::string shots(const std::string &json) {
  size_t at = json.find("\"shots\":");
  if (at == std::string::npos)
    return "";
  at += 8;
  size_t end = json.find("]]", at);
  return json.compare(at, 2, "[]") == 0 ? "[]" : json.substr(at, end + 2 - at);
}

class KxegahiScenario : public ::testing::Test {
protected:
  fs::path dir;

  void SetUp() override {
    dir = fs::path(KX_BINARY_DIR) / "scenario_kxegahi";
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  int run(const std::string &script) { return program_run::run_program(dir, "KXEGAHI", script); }
  std::string state(const char *name) { return read_file(dir / name); }
};

// A capture at tick N shows the screen and state after the frame that ran on
// tick N, keys arriving at N included.
TEST_F(KxegahiScenario, FlyTurnClimbFireAndLeave) {
  // The menu's play item, the pre-game screen, the first briefing; then the
  // jet on the runway.
  ASSERT_EQ(run("1 key p\n"
                "8 screen pregame.png\n"
                "10 key Space\n"
                "14 key Enter\n"
                "18 state start.json\n"
                "19 key Right\n"
                "20 state right.json\n"
                "21 key Left\n"
                "22 key Left\n"
                "23 key Left\n"
                "24 state left.json\n"
                "25 state glide1.json\n"
                "26 state glide2.json\n"
                "48 state glided.json\n"
                "49 key Up\n50 key Up\n51 key Up\n52 key Up\n53 key Up\n54 key Up\n"
                "55 state climb.json\n"
                "58 key Space\n"
                "58 state fired.json\n"
                "59 screen flying.png\n"
                "59 state shot1.json\n"
                "74 state shot16.json\n"
                "75 state shot17.json\n"
                "78 key Left\n79 key Left\n80 key Home\n"
                "81 state home.json\n"
                "82 key Right\n"
                "83 state right_from_home.json\n"
                "88 key Esc\n"
                "92 state menu.json\n"
                "95 quit\n"),
            0)
      << read_file(dir / "log.txt");

  // The pre-game screen: the title in colour 3, the ground band dotted in 7.
  program_run::Png png;
  ASSERT_TRUE(read_png(dir / "pregame.png", png));
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 350);
  int title = 0;
  for (int y = 145; y < 152; ++y)
    for (int x = 0; x < 640; ++x)
      title += png.pixels[y * 640 + x] == 0x00AAAA;
  EXPECT_GT(title, 100);
  int dots = 0;
  for (int x = 0; x < 640; ++x)
    dots += png.pixels[335 * 640 + x] == 0xAAAAAA;
  EXPECT_GE(dots, 300);

  std::string s = state("start.json");
  EXPECT_EQ(state_field(s, "jets"), 5);
  EXPECT_EQ(state_field(s, "score"), 0);
  EXPECT_EQ(state_field(s, "mission"), 1);
  EXPECT_EQ(state_field(s, "player_x"), 109);
  EXPECT_EQ(state_field(s, "player_y"), 318);
  EXPECT_EQ(state_field(s, "player_alive"), 1);
  EXPECT_EQ(state_field(s, "scroll_speed"), 0);
  EXPECT_EQ(state_field(s, "last_scroll_speed"), 1);
  long start_frame = state_field(s, "frame");

  s = state("right.json");
  EXPECT_EQ(state_field(s, "scroll_speed"), 5);
  EXPECT_EQ(state_field(s, "last_scroll_speed"), 0);
  EXPECT_EQ(state_field(s, "frame"), start_frame + 2);

  // Three Left presses: 0, -5, -10; the jet turns and glides to 199.
  s = state("left.json");
  EXPECT_EQ(state_field(s, "scroll_speed"), -10);
  EXPECT_EQ(state_field(s, "last_scroll_speed"), -5);
  long x1 = state_field(state("glide1.json"), "player_x");
  long x2 = state_field(state("glide2.json"), "player_x");
  EXPECT_EQ(x2 - x1, 5);
  EXPECT_EQ(state_field(state("glided.json"), "player_x"), 199);

  s = state("climb.json");
  EXPECT_EQ(state_field(s, "player_vertical_speed"), -10);
  EXPECT_LT(state_field(s, "player_y"), 318 - 30);

  // The shot: from (x + 5, y + 7) with dx = -10 - 10.
  s = state("fired.json");
  long y = state_field(s, "player_y");
  EXPECT_EQ(shots(s), "[[204," + std::to_string(y + 7) + ",-20]]");
  EXPECT_EQ(shots(state("shot1.json")), "[[194," + std::to_string(y + 7) + ",-20]]");
  // Level for 16 frames, then one row down.
  EXPECT_EQ(shots(state("shot16.json")), "[[44," + std::to_string(y + 7) + ",-20]]");
  EXPECT_EQ(shots(state("shot17.json")), "[[34," + std::to_string(y + 8) + ",-20]]");

  ASSERT_TRUE(read_png(dir / "flying.png", png));
  int jet = 0, shot = 0;
  for (uint32_t pixel : png.pixels) {
    jet += pixel == 0x55FFFF;
    shot += pixel == 0xFF5555;
  }
  EXPECT_GT(jet, 60);
  EXPECT_GT(shot, 8);

  // Left, Left: -20; Home goes past the limit; Right comes back by 5.
  s = state("home.json");
  EXPECT_EQ(state_field(s, "scroll_speed"), -25);
  EXPECT_EQ(state_field(s, "last_scroll_speed"), -20);
  EXPECT_EQ(state_field(state("right_from_home.json"), "scroll_speed"), -20);

  // Esc ended play: back in the menu with the score and jets as they were.
  s = state("menu.json");
  EXPECT_EQ(state_field(s, "jets"), 5);
  EXPECT_EQ(state_field(s, "scroll_speed"), -20);
}

} // namespace
