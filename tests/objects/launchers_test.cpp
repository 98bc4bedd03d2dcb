/*
 * Checks the rocket launchers: how a rocket climbs and where it stops on each build, its
 * three-image flame, the wrap of launchers at the seam while rockets are left unwrapped, the order
 * of rocket collisions, the 50-point launcher hit, and the 85-slot rocket table. start reruns init
 * and then clears every launcher slot, so only what a test sets up is present.
 */
#include "objects/launchers.h"
#include "objects/objects_test.h"

namespace {

class LaunchersTest : public ObjectsTest {
protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    start();
  }
  void start() {
    init_launchers();
    g.enable.launchers = 0xFF;
    for (Launcher &l : g_launchers)
      l.active = 0;
  }
  static int active_rockets() {
    int n = 0;
    for (const Rocket &r : g_rockets)
      n += r.active != 0;
    return n;
  }
};

TEST_F(LaunchersTest, ARocketClimbsEverFasterUntilRow20) {
  struct RiseCase {
    DisplayAdapter build;
    int16_t start;
    int steps;
    int16_t last_row;
  };
  // The first update leaves the row, and the next two each rise one row. The cga rocket ends on
  // row 17, past row 20, so it is removed on the first step that reaches row 20 or above.
  for (RiseCase c : {RiseCase{DisplayAdapter::ega_hi, 317, 66, 20},
                     RiseCase{DisplayAdapter::cga, 167, 46, 17}}) {
    power_on(c.build);
    start();
    launch_rocket(150, c.start, 0);
    int steps = 0;
    int16_t rows[3] = {};
    while (g_rockets[0].active && steps < 200) {
      update_launchers();
      if (steps < 3)
        rows[steps] = g_rockets[0].y;
      ++steps;
    }
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(g_rockets[0].y, c.last_row);
    EXPECT_EQ(rows[0], c.start); // no move in the first step
    EXPECT_EQ(rows[1], c.start - 1);
    EXPECT_EQ(rows[2], c.start - 2);
  }
}

TEST_F(LaunchersTest, TheFlameFlickersThroughThreeImagesBelowTheRocket) {
  // At x 5000 the rocket is off screen, so only the flame state is checked.
  launch_rocket(5000, 300, 0);
  int flames[4];
  for (int &flame : flames) {
    update_launchers();
    flame = g_rockets[0].flame;
  }
  // The flame cycles through 1, 2, 0 and back to 1.
  EXPECT_EQ(flames[0], 1);
  EXPECT_EQ(flames[1], 2);
  EXPECT_EQ(flames[2], 0);
  EXPECT_EQ(flames[3], 1);
  // On the screen: rocket in colour 14 with the flame in colour 12 beneath it.
  start();
  launch_rocket(100, 200, 0);
  // At 2 pixels a unit the rocket at x 100 covers pixels 200..215. Its body is on rows 200..210
  // and the flame is on rows 211..216.
  EXPECT_GT(count_colour(14, 200, 200, 215, 210), 20);
  EXPECT_GT(count_colour(12, 200, 211, 215, 216), 5);
  EXPECT_EQ(count_colour(12, 200, 200, 215, 210), 0);
}

TEST_F(LaunchersTest, LaunchersWrapToTheSeamsOwnWay) {
  struct WrapCase {
    int16_t x, scroll, after;
  };
  // The new x is x - scroll. A result of 12760 or more becomes 0 and one below 0 becomes 12760,
  // dropping the remainder. For example 12759 + 5 = 12764 gives 0, not 4.
  for (WrapCase c : {WrapCase{3, 5, 12760}, WrapCase{12758, -2, 0}, WrapCase{12759, -5, 0},
                     WrapCase{400, 0, 400}}) {
    start();
    g_launchers[0] = Launcher{c.x, kAllOnes};
    g.scroll_speed = c.scroll;
    update_launchers();
    EXPECT_EQ(g_launchers[0].x, c.after) << c.x;
  }
}

TEST_F(LaunchersTest, RocketsAreNeverWrapped) {
  launch_rocket(12755, 300, 0);
  g.scroll_speed = -10;
  update_launchers();
  // 12755 + 10 = 12765 is kept as it is.
  EXPECT_EQ(g_rockets[0].x, 12765);
}

TEST_F(LaunchersTest, ARocketTestsTheJetBeforeTheShots) {
  struct HitCase {
    bool jet, shot;
    uint16_t player_hit;
    bool shot_left;
  };
  // With both the jet and a shot touching it, the player is hit and the shot stays in flight, so
  // the jet check ends the rocket first. A rocket scores nothing in any of the cases, and each
  // case starts 11 fragments.
  for (HitCase c : {HitCase{true, true, kAllOnes, true}, HitCase{false, true, 0, false},
                    HitCase{true, false, kAllOnes, false}}) {
    power_on(DisplayAdapter::ega_hi);
    start();
    if (c.jet)
      place_jet(95, 195);
    if (c.shot)
      place_shot(100, 200);
    launch_rocket(100, 200, 0);
    update_launchers();
    EXPECT_EQ(g_rockets[0].active, 0);
    EXPECT_EQ(g.player_hit, c.player_hit);
    EXPECT_EQ(g_shots[0].active != 0, c.shot_left);
    EXPECT_EQ(g.score, 0);
    EXPECT_EQ(active_debris(), 11);
  }
}

TEST_F(LaunchersTest, AShotLauncherPays50WithAGroundBlastAtItsPlace) {
  g_launchers[0] = Launcher{100, kAllOnes};
  // The shot at 102,320 lies inside the launcher's box at x 100.
  place_shot(102, 320);
  update_launchers();
  EXPECT_EQ(g_launchers[0].active, 0);
  EXPECT_EQ(g.score, 50);
  EXPECT_EQ(active_blasts(), 1);
  EXPECT_EQ(g_ground_blasts[0].x, 100);
  EXPECT_EQ(active_rockets(), 0);
}

TEST_F(LaunchersTest, The86thRocketFindsNoSlot) {
  for (int i = 0; i < 86; ++i)
    launch_rocket(int16_t(5000 + i), 300, 0);
  // Only 85 slots exist, so slot 84 takes the 85th launch at x 5084 and the 86th is dropped.
  EXPECT_EQ(active_rockets(), 85);
  EXPECT_EQ(g_rockets[84].x, 5084);
}

} // namespace
