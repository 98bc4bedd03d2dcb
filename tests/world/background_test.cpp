// The red flash of a crash, which only the CGA build shows.
#include <vector>

#include "world/game_test.h"
#include "world/play_mode.h"

namespace {

constexpr uint32_t kBlack = 0x000000, kLightRed = 0xFF5555;

// A pixel of the play area that nothing in these tests draws on.
uint32_t background_pixel() {
  pc::Picture picture = pc::scan_out();
  return picture.pixels[100 * picture.width];
}

class BackgroundTest : public GameTest {};

TEST_F(BackgroundTest, CrashFlashesTheBackgroundRedForOneTickOnCgaOnly) {
  struct Case {
    DisplayAdapter build;
    uint32_t during_burst;
  };
  for (Case c : {Case{DisplayAdapter::cga, kLightRed}, Case{DisplayAdapter::hercules, kBlack},
                 Case{DisplayAdapter::ega_lo, kBlack}, Case{DisplayAdapter::ega_hi, kBlack}}) {
    SCOPED_TRACE(int(c.build));
    power_on(c.build);
    start_play_mode();
    place_jet(109, v(318, 168));
    g.player_alive = 0;
    g.explosion = 1;
    std::vector<uint32_t> at_ticks;
    host.on_tick = [&](uint32_t) { at_ticks.push_back(background_pixel()); };
    update_wreck(); // the burst's set-up holds for one tick
    ASSERT_FALSE(at_ticks.empty());
    for (uint32_t rgb : at_ticks)
      EXPECT_EQ(rgb, c.during_burst);
    EXPECT_EQ(background_pixel(), kBlack);
    EXPECT_EQ(g_background_byte, 0x10);

    // The next frames of the wreck do not flash again.
    at_ticks.clear();
    g.frame_flag = kAllOnes;
    wait_frame();
    update_wreck();
    EXPECT_EQ(background_pixel(), kBlack);
    for (uint32_t rgb : at_ticks)
      EXPECT_EQ(rgb, kBlack);
    host.on_tick = nullptr;
    end_play_mode();
  }
}

} // namespace
