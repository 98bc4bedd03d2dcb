/*
 * Checks init_bombers and update_bombers against the shared globals: g_bombers, g_bombs, g_debris,
 * g_smoke, g_ground_blasts, and the g fields for score, scrolling and player hits. Each test first
 * sets these directly, often through only_bomber, which leaves one flying bomber and switches the
 * bombers on. It then calls update_bombers one or more times and reads back positions, flags,
 * scores and slot counts. Per-adapter rows come from v, with one value for 350-line modes and one
 * for 200-line modes.
 */
#include "objects/ground_objects_test.h"
#include "world/score.h"

namespace {

using BombersTest = GroundTest;

// The flag value that marks a bomber as flying or falling.
constexpr uint16_t kOn = kAllOnes;

// One flying bomber, the others finished.
void only_bomber(int16_t x, int16_t y, int16_t dx) {
  for (Bomber &b : g_bombers)
    b = Bomber{};
  // The image is 1 when dx is negative, the same rule init_bombers follows.
  g_bombers[0] = Bomber{x, y, dx, 0, kOn, uint16_t(dx < 0), 0};
  g.enable.bombers = 1;
  draw_bomber(0);
}

TEST_F(BombersTest, InitPlacesFiveBombersOffScreenAtTheirProfilesRows) {
  for (DisplayAdapter build : {DisplayAdapter::ega_hi, DisplayAdapter::cga}) {
    power_on(build);
    // A bomb is made active first to show that init_bombers clears every bomb.
    g_bombs[4].active = 1;
    init_bombers();
    EXPECT_EQ(active_count(g_bombs), 0);
    for (const Bomber &b : g_bombers) {
      // x lies between 638 and 12122, off the visible screen, and dx is never 0, so each bomber
      // moves.
      EXPECT_GE(b.x, 638);
      EXPECT_LE(b.x, 12122);
      EXPECT_GE(b.y, 30);
      EXPECT_LE(b.y, v(250, 100));
      EXPECT_TRUE(b.dx >= -10 && b.dx <= 9 && b.dx != 0) << b.dx;
      EXPECT_EQ(b.image, b.dx < 0 ? 1 : 0);
      EXPECT_EQ(b.flying, kOn);
      EXPECT_EQ(b.falling, 0);
      EXPECT_EQ(b.fall, 0);
    }
  }
  // Colour 10 is counted over the whole 320x200 area, and a count of 0 shows init drew nothing.
  EXPECT_EQ(count_colour(10, 0, 0, 319, 199), 0) << "nothing drawn, even in CGA's colour pairs";
}

TEST_F(BombersTest, FlyingBomberWrapsAt12760AndBelowZero) {
  struct WrapCase {
    int16_t x, dx, scroll, expect;
  };
  // The new x is x + dx - scroll. A result of 12760 or more wraps to 0: 12750 + 9 + 1 = 12760
  // gives 0. A result below 0 becomes 12760 itself, not 12760 plus the overshoot: 1 - 4 = -3 gives
  // 12760. A scroll equal to dx leaves x unchanged.
  const WrapCase cases[] = {
      {12755, 5, 0, 0},  {12750, 9, -1, 0},    {12759, 1, 0, 0},
      {1, -4, 0, 12760}, {2, -5, 0, 12760}, // -3 ends at 12760, not 12757
      {100, 9, 9, 100},  {100, -10, -10, 100}, {5000, 3, 1, 5002},
  };
  for (const WrapCase &c : cases) {
    only_bomber(c.x, 100, c.dx);
    g.scroll_speed = c.scroll;
    update_bombers();
    EXPECT_EQ(g_bombers[0].x, c.expect) << c.x << " + " << c.dx << " - " << c.scroll;
  }
}

TEST_F(BombersTest, ShotBomberPaysFallsWithSmokeAndCrashesInThreeBlasts) {
  for (DisplayAdapter build : {DisplayAdapter::ega_hi, DisplayAdapter::ega_lo}) {
    power_on(build);
    only_bomber(100, 60, 2);
    // The jet overlaps the bomber as well as the shot. player_hit staying 0 shows the shot is
    // handled first.
    place_jet(140, 60); // touching too: the shot counts first
    place_shot(130, 65);
    update_bombers();
    EXPECT_EQ(g_bombers[0].flying, 0);
    EXPECT_EQ(g_bombers[0].falling, kOn);
    EXPECT_EQ(g.player_hit, 0);
    EXPECT_EQ(g.score, 200);
    EXPECT_EQ(g_shots[0].active, 0);
    EXPECT_EQ(active_count(g_debris), 11);
    // The bomber has already moved to 102 when it is hit, and the first debris starts 22 pixels
    // right of it and 7 rows lower.
    EXPECT_EQ(g_debris[0].x, 102 + 22);
    EXPECT_EQ(g_debris[0].y, 67);

    g.player_alive = 0;
    int frames = 0;
    int y = 60;
    // Each frame, y grows by half of the fall value read before the update, and x keeps growing by
    // dx 2. So after n frames x is 102 + 2n. The 100-frame limit stops a bomber that never lands.
    while (g_bombers[0].falling && frames < 100) {
      const uint16_t fall = g_bombers[0].fall;
      update_bombers();
      ++frames;
      y += fall / 2;
      ASSERT_EQ(g_bombers[0].y, y);
      if (g_bombers[0].falling) {
        ASSERT_EQ(g_smoke[0].active != 0 || g_smoke[1].active != 0, true) << "a smoke trail";
      }
    }
    EXPECT_GE(g_bombers[0].y, v(316, 166));
    EXPECT_EQ(g_bombers[0].flying, 0);
    const int16_t x = g_bombers[0].x;
    EXPECT_EQ(x, 102 + 2 * frames);
    // The crash starts three ground blasts, 15 pixels apart, from the bomber's x.
    ASSERT_EQ(active_count(g_ground_blasts), 3);
    EXPECT_EQ(g_ground_blasts[0].x, x);
    EXPECT_EQ(g_ground_blasts[1].x, x + 15);
    EXPECT_EQ(g_ground_blasts[2].x, x + 30);
    EXPECT_EQ(g.score, 200) << "a falling bomber pays nothing more";
  }
}

TEST_F(BombersTest, CrashWithOneFreeBlastSlotStartsOnlyTheFirst) {
  // Slots 1 onward are all busy, so only slot 0 is free. 19 busy plus the one new blast makes 20
  // active, and the second and third blasts are dropped.
  for (int i = 1; i < kGroundBlastSlots; ++i)
    g_ground_blasts[i] = GroundBlast{kAllOnes, 600, 0};
  g_bombers[0] = Bomber{100, 315, 0, 4, 0, 0, kOn};
  g.enable.bombers = 1;
  update_bombers();
  EXPECT_EQ(g_bombers[0].falling, 0);
  EXPECT_EQ(g_ground_blasts[0].x, 100);
  EXPECT_EQ(active_count(g_ground_blasts), 20);
}

TEST_F(BombersTest, CollidingBomberHitsTheJetEveryFrameAndDropsNothing) {
  only_bomber(100, 100, 3);
  // A scroll equal to dx holds the bomber still on screen, so it overlaps the jet on every frame.
  // It keeps flying and drops no bomb.
  g.scroll_speed = 3; // stands still on the screen
  place_jet(120, 105);
  for (int frame = 0; frame < 60; ++frame) {
    g.player_hit = 0;
    update_bombers();
    ASSERT_EQ(g.player_hit, kAllOnes);
  }
  EXPECT_EQ(g_bombers[0].flying, kOn);
  EXPECT_EQ(active_count(g_bombs), 0);
  EXPECT_EQ(g.score, 0);
}

TEST_F(BombersTest, DropsABombWhenTheLowByteIsBelowTen) {
  struct DropCase {
    uint16_t random;
    int16_t dx;
    bool dropped;
  };
  // Only the low byte of the random value decides: 0x09 and 0x00 drop a bomb, while 0x0A and 0x0F
  // do not, whatever the high byte. A bomb starts after the bomber's move, at x + dx + 20 (100 + 4
  // + 20 = 124) and 11 rows below it.
  for (DropCase c : {DropCase{0x3309, 4, true}, DropCase{0x000A, 4, false},
                     DropCase{0x0000, -6, true}, DropCase{0xFF0F, -6, false}}) {
    run_with_random(DisplayAdapter::ega_hi, c.random, [&] {
      only_bomber(100, 80, c.dx);
      update_bombers();
    });
    ASSERT_EQ(active_count(g_bombs), c.dropped ? 1 : 0) << c.random;
    if (c.dropped) {
      EXPECT_EQ(g_bombs[0].x, 100 + c.dx + 20);
      EXPECT_EQ(g_bombs[0].y, 91);
      EXPECT_EQ(g_bombs[0].dx, c.dx);
      EXPECT_EQ(g_bombs[0].image, c.dx < 0 ? 1 : 0);
      EXPECT_EQ(g_bombs[0].active, 1);
    }
  }
}

TEST_F(BombersTest, BombHurtsTheJetOnlyWhereItLands) {
  struct LandingCase {
    DisplayAdapter build;
    int16_t jet_x, jet_y;
    bool hit;
  };
  // The bomb lands at x 100 on row 327 (177): the box is 100..112 x 322..325.
  const LandingCase cases[] = {
      {DisplayAdapter::ega_hi, 90, 318, true}, {DisplayAdapter::ega_hi, 113, 318, false},
      {DisplayAdapter::ega_hi, 79, 318, true}, {DisplayAdapter::ega_hi, 78, 318, false},
      {DisplayAdapter::ega_lo, 90, 168, true}, {DisplayAdapter::ega_lo, 90, 160, false},
  };
  for (const LandingCase &c : cases) {
    power_on(c.build);
    g.enable.bombers = 1;
    // The bomb starts 3 rows above the landing row and 2 pixels left, and one update lands it.
    // Whether or not the jet is hit, the bomb ends and one blast starts at x 88.
    g_bombs[0] = Bomb{98, int16_t(v(327, 177) - 3), 2, 12, 1, 0};
    place_jet(c.jet_x, c.jet_y);
    update_bombers();
    EXPECT_EQ(g_bombs[0].active, 0);
    EXPECT_EQ(g.player_hit != 0, c.hit) << c.jet_x << "," << c.jet_y;
    ASSERT_EQ(active_count(g_ground_blasts), 1);
    EXPECT_EQ(g_ground_blasts[0].x, 100 - 12);
  }
  // In flight a bomb passes through the jet.
  power_on(DisplayAdapter::ega_hi);
  g.enable.bombers = 1;
  g_bombs[0] = Bomb{100, 100, 0, 0, 1, 0};
  place_jet(95, 95);
  update_bombers();
  EXPECT_EQ(g.player_hit, 0);
  EXPECT_EQ(g_bombs[0].active, 1);
}

TEST_F(BombersTest, BombWrapsAtTheEnds) {
  g.enable.bombers = 1;
  // Bombs wrap as bombers do, but at 12760 itself a bomb with dx 0 stays: 12759 + 2 gives 0, and 1
  // - 2 gives 12760.
  g_bombs[0] = Bomb{12759, 100, 2, 0, 1, 0};
  g_bombs[1] = Bomb{12760, 100, 0, 0, 1, 0};
  g_bombs[2] = Bomb{1, 100, -2, 0, 1, 1};
  update_bombers();
  EXPECT_EQ(g_bombs[0].x, 0);
  EXPECT_EQ(g_bombs[1].x, 12760);
  EXPECT_EQ(g_bombs[2].x, 12760);
}

TEST_F(BombersTest, NothingMovesWhileTheFlagIsOff) {
  only_bomber(100, 100, 3);
  // With the enable flag at 0, update_bombers leaves the bomber where it was.
  g.enable.bombers = 0;
  update_bombers();
  EXPECT_EQ(g_bombers[0].x, 100);
}

} // namespace
