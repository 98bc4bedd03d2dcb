// The same scripted game on all four game programs, run headless: each
// build's machine, its vertical profile and screen width in the state
// captures, and the play screen in each adapter's colours.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using program_run::Png;
using program_run::read_file;
using program_run::state_field;

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kGrey = 0xAAAAAA;
constexpr uint32_t kLightRed = 0xFF5555, kYellow = 0xFFFF55, kLightGreen = 0x55FF55;
constexpr uint32_t kLightCyan = 0x55FFFF, kBlue = 0x0000AA;

// One game program and the numbers its build should show.
struct Program {
  const char *exe;
  int width, height;      // the graphics picture
  int units;              // screen width in logical units
  int lowest_row;         // of the jet
  int resting_column;     // of the jet facing right
  int hangar_x, runway_x; // after the reset of the object set
  int hangar_row, ground; // hangar top, first row of the ground band
  int highest_hill;       // lowest row the landscape can reach
  bool hercules, cga;
  // Colours as the adapter shows EGA colours 12, 14 and 11 and the band.
  uint32_t label, digits, jet, band;
};

const Program kPrograms[] = {
    {"KXEGAHI", 640, 350, 320, 318, 109, 59, 91, 311, 330, 254, false, false, kLightRed, kYellow,
     kLightCyan, kGrey},
    {"KXEGALO", 640, 200, 320, 168, 109, 59, 91, 161, 180, 149, false, false, kLightRed, kYellow,
     kLightCyan, kGrey},
    {"KXHERC", 720, 348, 360, 318, 129, 79, 111, 311, 330, 254, true, false, kWhite, kWhite, kWhite,
     kWhite},
    {"KXCOLOR", 320, 200, 320, 168, 109, 59, 91, 161, 180, 149, false, true, kLightRed, kYellow,
     Png::kLit, kLightGreen},
};

// The menu, its play item, any key on the pre-game screen, Enter at the
// first briefing; then the jet climbs, holds Down back to the ground, and
// flies off to the right.
std::string game_script() {
  std::string script = "4 screen menu.png\n"
                       "4 text menu.txt\n"
                       "5 key p\n"
                       "12 screen pregame.png\n"
                       "14 key Space\n"
                       "18 screen briefing.png\n"
                       "20 key Enter\n"
                       "24 screen start.png\n"
                       "24 state start.json\n"
                       "25 key Up\n26 key Up\n27 key Up\n28 key Up\n"
                       "34 state up.json\n";
  for (int t = 35; t < 50; ++t)
    script += std::to_string(t) + " key Down\n";
  script += "52 state down.json\n"
            "53 key Right\n54 key Right\n55 key Up\n56 key Up\n57 key Down\n58 key Down\n"
            "64 screen flying.png\n"
            "64 state flying.json\n"
            "66 key Esc\n"
            "74 text back.txt\n"
            "76 quit\n";
  return script;
}

class ProgramsScenario : public ::testing::Test {
protected:
  static fs::path dir(const Program &p) {
    return fs::path(KX_BINARY_DIR) / "scenario_programs" / p.exe;
  }
  // Runs every program once with the same script (the first test to ask).
  static void SetUpTestSuite() {
    for (const Program &p : kPrograms) {
      fs::remove_all(dir(p));
      fs::create_directories(dir(p));
      exit_codes.push_back(program_run::run_program(dir(p), p.exe, game_script()));
    }
  }
  static inline std::vector<int> exit_codes;

  void SetUp() override {
    for (size_t i = 0; i < exit_codes.size(); ++i)
      ASSERT_EQ(exit_codes[i], 0) << read_file(dir(kPrograms[i]) / "log.txt");
  }
  static std::string state(const Program &p, const char *name) { return read_file(dir(p) / name); }
  static Png picture(const Program &p, const char *name) {
    Png png;
    EXPECT_TRUE(program_run::read_png(dir(p) / name, png)) << p.exe << " " << name;
    return png;
  }
};

TEST_F(ProgramsScenario, EachProgramRunsOnItsOwnMachine) {
  for (const Program &p : kPrograms) {
    SCOPED_TRACE(p.exe);
    // The menu in text mode: monochrome on the Hercules card, whose selection
    // bar is black on light grey; bright white on blue on the colour cards.
    Png menu = picture(p, "menu.png");
    int blue = menu.count(kBlue, 0, 0, menu.width - 1, menu.height - 1);
    int grey = menu.count(kGrey, 0, 0, menu.width - 1, menu.height - 1);
    int coloured = 0;
    for (uint32_t rgb : menu.pixels)
      coloured += (rgb >> 16) != (rgb & 0xFF) || ((rgb >> 8) & 0xFF) != (rgb & 0xFF);
    if (p.hercules) {
      EXPECT_EQ(coloured, 0);
      EXPECT_GT(grey, 1000);
    } else {
      EXPECT_GT(blue, 1000);
    }
    // After play the same text screen is back.
    EXPECT_NE(read_file(dir(p) / "menu.txt").find("Play game"), std::string::npos);
    EXPECT_EQ(read_file(dir(p) / "back.txt"), read_file(dir(p) / "menu.txt"));
    // Graphics at the adapter's own size.
    Png start = picture(p, "start.png");
    EXPECT_EQ(start.width, p.width);
    EXPECT_EQ(start.height, p.height);
  }
}

TEST_F(ProgramsScenario, StateCapturesCarryEachProfilesNumbers) {
  long first_climb = 0, first_height = 0;
  for (const Program &p : kPrograms) {
    SCOPED_TRACE(p.exe);
    std::string s = state(p, "start.json");
    EXPECT_EQ(state_field(s, "player_x"), p.resting_column);
    EXPECT_EQ(state_field(s, "player_y"), p.lowest_row);
    EXPECT_EQ(state_field(s, "hangar_x"), p.hangar_x);
    EXPECT_EQ(state_field(s, "runway_x"), p.runway_x);
    EXPECT_EQ(state_field(s, "jets"), 5);

    // Four Up presses lift the jet as far in either profile ...
    s = state(p, "up.json");
    long climb = p.lowest_row - state_field(s, "player_y");
    EXPECT_GT(climb, 40);
    if (&p == &kPrograms[0])
      first_climb = climb;
    EXPECT_EQ(climb, first_climb);
    // ... and holding Down brings it back onto its lowest row, and no lower.
    s = state(p, "down.json");
    EXPECT_EQ(state_field(s, "player_y"), p.lowest_row);
    EXPECT_EQ(state_field(s, "player_vertical_speed"), 0);
    EXPECT_EQ(state_field(s, "player_alive"), 1);

    s = state(p, "flying.json");
    EXPECT_EQ(state_field(s, "scroll_speed"), 10);
    if (&p == &kPrograms[0])
      first_height = p.lowest_row - state_field(s, "player_y");
    EXPECT_EQ(p.lowest_row - state_field(s, "player_y"), first_height);
  }
}

TEST_F(ProgramsScenario, PlayScreenShowsTheSameGameInEachAdaptersColours) {
  for (const Program &p : kPrograms) {
    SCOPED_TRACE(p.exe);
    Png png = picture(p, "start.png");
    if (png.pixels.empty())
      continue;
    const int ppu = p.cga ? 1 : 2; // pixels per logical unit

    // Status line: "SCORE" at byte column 1 in colour 12, the score's digits
    // at column 17 in colour 14. Hercules shows colour 12 as the left pixel
    // of every unit only, and fills just the left 80 of its 90 bytes.
    int label_left = 4 * ppu, label_right = 24 * ppu - 1;
    int digits_left = 68 * ppu, digits_right = 88 * ppu - 1;
    EXPECT_GT(png.count(p.label, label_left, 2, label_right, 8), 20);
    EXPECT_GT(png.count(p.digits, digits_left, 2, digits_right, 8), 20);
    if (p.hercules) {
      int odd_label = 0;
      for (int y = 2; y <= 8; ++y)
        for (int x = label_left + 1; x <= label_right; x += 2)
          odd_label += png.at(x, y) != kBlack;
      EXPECT_EQ(odd_label, 0);
      EXPECT_EQ(png.count(Png::kLit, 640, 0, 719, 19), 0);
    }

    // Ground band, left of the target indicator: solid light green on CGA,
    // every second pixel column elsewhere.
    for (int y = p.ground; y < p.ground + 14; ++y)
      for (int x = 0; x < 100 * ppu; ++x) {
        uint32_t expected = p.cga || x % 2 == 1 ? p.band : kBlack;
        ASSERT_EQ(png.at(x, y), expected) << x << "," << y;
      }

    // The landscape: a dot in every unit column of the hills' rows, across
    // the whole screen (40 units more on Hercules).
    int missing = 0;
    for (int unit = 0; unit < p.units; ++unit)
      missing += png.count(Png::kLit, unit * ppu, 50, unit * ppu, p.highest_hill) == 0;
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(png.width, p.units * ppu);

    // The jet on the runway and the hangar behind it.
    int jet_left = p.resting_column * ppu, jet_top = p.lowest_row;
    EXPECT_GT(png.count(p.jet, jet_left, jet_top, jet_left + 22 * ppu, jet_top + 11), 30);
    EXPECT_GT(
        png.count(Png::kLit, p.hangar_x * ppu, p.hangar_row, (p.hangar_x + 28) * ppu, p.ground - 1),
        100);
    // Nothing of the jet or the base is drawn 20 units to the left of it.
    EXPECT_EQ(png.count(Png::kLit, (p.hangar_x - 20) * ppu, p.hangar_row, (p.hangar_x - 1) * ppu,
                        p.ground - 1),
              0);
  }
}

} // namespace
