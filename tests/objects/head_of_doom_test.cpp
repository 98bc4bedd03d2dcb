/*
 * Checks the head of doom: its init and floor bounces on each build, its fall under gravity, the
 * five hits that break it, jet contact that hurts the player but not the head, the target
 * indicator, and spore shedding. start reruns init for spores and the head, so a loop can draw
 * fresh random starts. place overwrites the head with a known position and motion, active and no
 * hits.
 */
#include "objects/head_of_doom.h"
#include "objects/home_base.h"
#include "objects/objects_test.h"
#include "objects/spores.h"

namespace {

class HeadOfDoomTest : public ObjectsTest {
protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    start();
  }
  void start() {
    init_spores();
    init_head_of_doom();
    g.enable.head_of_doom = 0xFF;
  }
  static void place(int16_t x, int16_t y, int16_t dx = 0, int16_t vy = 0) {
    // The fields are x, y, dx, vy, active and hits.
    g_head_of_doom = HeadOfDoom{x, y, dx, vy, kAllOnes, 0};
  }
};

TEST_F(HeadOfDoomTest, InitAndBouncesKeepToEachProfilesRanges) {
  struct ProfileCase {
    DisplayAdapter build;
    int16_t floor, lowest_bounce;
  };
  for (ProfileCase c : {ProfileCase{DisplayAdapter::ega_hi, 309, -32},
                        ProfileCase{DisplayAdapter::cga, 159, -20}}) {
    power_on(c.build);
    // Running init 200 times samples the random start and bounce ranges.
    for (int i = 0; i < 200; ++i) {
      start();
      const HeadOfDoom &head = g_head_of_doom;
      EXPECT_TRUE(head.y >= 20 && head.y <= c.floor) << head.y;
      EXPECT_TRUE(head.dx >= -15 && head.dx <= 15) << head.dx;
      EXPECT_EQ(head.hits, 0);
      // A step that reaches the floor bounces.
      place(5000, int16_t(c.floor - 2), 0, 6);
      update_head_of_doom();
      EXPECT_EQ(head.y, c.floor);
      EXPECT_TRUE(head.vy >= c.lowest_bounce && head.vy <= -5) << head.vy;
      EXPECT_TRUE(head.dx >= -15 && head.dx <= 15) << head.dx;
    }
  }
}

TEST_F(HeadOfDoomTest, AHeadStartingHighFallsToTheFloorBeforeItsFirstBounce) {
  place(5000, 20, 3, 0);
  int frames = 0, last_y = 20;
  while (g_head_of_doom.y < 309) {
    update_head_of_doom();
    // Before its first bounce the head never rises.
    ASSERT_GE(g_head_of_doom.y, last_y);
    last_y = g_head_of_doom.y;
    ++frames;
  }
  EXPECT_EQ(g_head_of_doom.y, 309);
  EXPECT_LT(g_head_of_doom.vy, 0);
  // Falls 0, 0, 1, 1, 2, 2, ... rows: the 289 rows take 35 frames.
  EXPECT_EQ(frames, 35);
}

TEST_F(HeadOfDoomTest, FiveHitsBreakItStepByStepAndTheFifthPays500) {
  place(100, 100);
  for (int hit = 1; hit <= 5; ++hit) {
    // Holding it in the air keeps the box where the shot is.
    g_head_of_doom.y = 100;
    g_head_of_doom.vy = 0;
    place_shot(105, 105);
    update_head_of_doom();
    EXPECT_EQ(g_head_of_doom.hits, hit);
    EXPECT_EQ(g.score, hit < 5 ? 0 : 500);
    // Hits 1 to 4 each start one burst of 11 fragments. The fifth would bring 44 to 55, but the
    // count stops at 50.
    EXPECT_EQ(active_debris(), hit < 5 ? 11 * hit : 50);
  }
  EXPECT_EQ(g_head_of_doom.active, 0);
  // Destroyed, it no longer moves.
  int16_t x = g_head_of_doom.x;
  // With scroll 5 a live head would move, so an unchanged x shows the destroyed head is left
  // alone.
  g.scroll_speed = 5;
  update_head_of_doom();
  EXPECT_EQ(g_head_of_doom.x, x);
}

TEST_F(HeadOfDoomTest, TouchingTheJetHitsItInEveryFrameAndLeavesTheHeadWhole) {
  place(100, 100);
  // The jet at x 95 overlaps the head's box at x 100.
  place_jet(95, 100);
  for (int frame = 0; frame < 3; ++frame) {
    // player_hit is cleared each frame so every frame's hit is checked on its own.
    g.player_hit = 0;
    g_head_of_doom.y = 100;
    g_head_of_doom.vy = 0;
    update_head_of_doom();
    EXPECT_EQ(g.player_hit, kAllOnes);
  }
  EXPECT_EQ(g_head_of_doom.hits, 0);
  EXPECT_EQ(g_head_of_doom.active, kAllOnes);
}

TEST_F(HeadOfDoomTest, FeedsTheTargetIndicatorEveryFrameAlsoWhenDestroyed) {
  g.enable.target_indicator = 1;
  init_target_indicator();
  struct IndicatorCase {
    int16_t x;
    uint16_t image;
  };
  // x 3000 gives image 0, x 9000 gives image 1, and x 150, which is on screen, gives image 2.
  for (IndicatorCase c : {IndicatorCase{3000, 0}, IndicatorCase{9000, 1}, IndicatorCase{150, 2}}) {
    place(c.x, 100);
    update_head_of_doom();
    EXPECT_EQ(g_target_indicator_image, c.image) << c.x;
  }
  place(3000, 100);
  // With four hits already taken, this one shot destroys it. The indicator is still set to 0 in
  // that same frame.
  g_head_of_doom.hits = 4;
  place_shot(3005, 105);
  update_head_of_doom();
  EXPECT_EQ(g_head_of_doom.active, 0);
  EXPECT_EQ(g_target_indicator_image, 0);
}

TEST_F(HeadOfDoomTest, ShedsSporesAtItsOwnPlaceNowAndThen) {
  int shed = 0;
  for (int frame = 0; frame < 3000 && shed == 0; ++frame) {
    // The head is placed at 6000,100 every frame, so a shed spore has to start at that spot. The
    // loop stops on the first frame that sheds, and gives up after 3000 frames.
    place(6000, 100);
    update_head_of_doom();
    for (const Spore &s : g_spores)
      if (s.active) {
        ++shed;
        EXPECT_EQ(s.x, 6000);
        EXPECT_EQ(s.y, 100);
        EXPECT_EQ(s.image, 0);
        EXPECT_EQ(s.image_step, 1);
      }
  }
  EXPECT_EQ(shed, 1);
}

} // namespace
