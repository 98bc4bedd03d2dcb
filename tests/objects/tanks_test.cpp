/*
 * Checks the tanks with their shells and the flak guns with theirs, on the GroundTest fixture.
 * only_tank fills slot 0, enables tanks and draws the tank so later erases have something to
 * remove, and several tests call power_on again in each case so score, hits and tables start
 * fresh. run_with_random is used where firing depends on the random value, and active_count counts
 * the live slots of a table.
 */
#include "objects/ground_objects_test.h"

namespace {

using TanksTest = GroundTest;

void only_tank(int16_t x, int16_t dx) {
  // Image 0 faces right and 1 faces left, so dx 0 takes image 1.
  g_tanks[0] = Tank{x, v(319, 169), dx, kAllOnes, uint16_t(dx > 0 ? 0 : 1)};
  g.enable.tanks = 1;
  draw_tank(0);
}

TEST_F(TanksTest, InitGivesSlowSpeedsAndTheGroundRow) {
  for (DisplayAdapter build : {DisplayAdapter::ega_hi, DisplayAdapter::ega_lo}) {
    power_on(build);
    // An active shell is planted first so the test sees init_tanks clear the shell table.
    g_tank_shells[3].active = kAllOnes;
    init_tanks();
    EXPECT_EQ(active_count(g_tank_shells), 0);
    for (const Tank &t : g_tanks) {
      EXPECT_TRUE(t.dx >= -4 && t.dx <= 3 && t.dx != 0) << t.dx;
      EXPECT_EQ(t.image, t.dx > 0 ? 0 : 1);
      EXPECT_EQ(t.y, v(319, 169));
      EXPECT_EQ(t.active, kAllOnes);
      EXPECT_GE(t.x, 638);
    }
  }
}

TEST_F(TanksTest, TankUsesTheEndWrap) {
  struct WrapCase {
    int16_t x, dx, scroll, expect;
  };
  // Tanks keep 12760 itself: 12757 + 3 stays 12760, 12761 becomes 0 and -1 becomes 12760, while
  // 100 - 2 + 3 = 101 shows the scroll being subtracted.
  const WrapCase cases[] = {
      {12758, 3, 0, 0}, // 12761 is past the end
      {12757, 3, 0, 12760},
      {1, -2, 0, 12760}, // -1 becomes 12760, not 12759
      {100, -2, -3, 101},
  };
  for (const WrapCase &c : cases) {
    only_tank(c.x, c.dx);
    g.scroll_speed = c.scroll;
    update_tanks();
    EXPECT_EQ(g_tanks[0].x, c.expect) << c.x << " + " << c.dx << " - " << c.scroll;
  }
}

TEST_F(TanksTest, JetIsTestedBeforeShotsAndOnlyShotsPay) {
  struct HitCase {
    int16_t jet_x;  // 0: no jet
    int16_t shot_x; // 0: no shot
    bool destroyed, jet_hit;
    int score, fragments;
  };
  // Tank at 100..123 on rows 319..329; the jet's test is 20 wide, the shot's 24.
  const HitCase cases[] = {
      {110, 110, true, true, 0, 11}, // both: the jet's collision wins, no points
      {0, 110, true, false, 25, 0},  // shot: 25 points, no debris
      {0, 124, true, false, 25, 0},  // the shot box reaches x + 24
      {0, 125, false, false, 0, 0},
      {121, 0, false, false, 0, 0}, // the jet's box starts past x + 20
      {120, 0, true, true, 0, 11},
  };
  // Each case powers on afresh so score, player_hit, debris and ground blasts all start empty.
  for (const HitCase &c : cases) {
    power_on(DisplayAdapter::ega_hi);
    only_tank(100, 0);
    g_tanks[0].dx = 0;
    if (c.jet_x)
      place_jet(c.jet_x, 318);
    if (c.shot_x)
      place_shot(c.shot_x, 322);
    update_tanks();
    EXPECT_EQ(g_tanks[0].active == 0, c.destroyed) << c.jet_x << "/" << c.shot_x;
    EXPECT_EQ(g.player_hit != 0, c.jet_hit) << c.jet_x << "/" << c.shot_x;
    EXPECT_EQ(g.score, c.score) << c.jet_x << "/" << c.shot_x;
    EXPECT_EQ(active_count(g_debris), c.fragments) << c.jet_x << "/" << c.shot_x;
    // Every destroyed tank leaves one ground blast, whether the jet or a shot destroyed it.
    EXPECT_EQ(active_count(g_ground_blasts), c.destroyed ? 1 : 0);
    if (c.destroyed) {
      EXPECT_EQ(count_colour(2, 0, 318, 639, 329), 0) << "the tank is erased";
    }
  }
}

TEST_F(TanksTest, FiresForwardWhenTheLowByteIsBelowFive) {
  struct FireCase {
    int16_t dx;
    uint16_t random;
    bool fired;
    int16_t shell_x, shell_dx;
  };
  // Low byte 0x04 fires, while 0x05 and 0xFF do not. Moving right, the tank is at 102 after its
  // step and the shell starts at its front, 102 + 24, with dx 2 + 8 = 10; moving left it starts at
  // 97 with dx -3 - 8 = -11.
  const FireCase cases[] = {
      {2, 0x1204, true, 102 + 24, 10},
      {2, 0x0005, false, 0, 0},
      {-3, 0x0000, true, 97, -11},
      {-3, 0xAAFF, false, 0, 0},
  };
  for (const FireCase &c : cases) {
    run_with_random(DisplayAdapter::ega_lo, c.random, [&] {
      only_tank(100, c.dx);
      update_tanks();
    });
    ASSERT_EQ(active_count(g_tank_shells), c.fired ? 1 : 0) << c.dx << " " << c.random;
    if (c.fired) {
      // Fired, then stepped once by update_tank_shells in the same update.
      EXPECT_EQ(g_tank_shells[0].x, c.shell_x + c.shell_dx);
      EXPECT_EQ(g_tank_shells[0].dx, c.shell_dx);
      // On EGA low the shell starts two rows above 170 with vy -19.
      EXPECT_EQ(g_tank_shells[0].y, 170 - 2);
      EXPECT_EQ(g_tank_shells[0].vy, -19);
    }
  }
}

TEST_F(TanksTest, ShellArcRisesTwentyFourRowsAndLandsInAGroundBlast) {
  for (DisplayAdapter build : {DisplayAdapter::ega_hi, DisplayAdapter::ega_lo}) {
    power_on(build);
    // The shell starts one row below the ground row and counts as landed once it is below row 327
    // on EGA high or row 177 on EGA low.
    const int16_t start = int16_t(v(319, 169) + 1);
    fire_tank_shell(100, start, 2);
    int steps = 0, highest = start;
    while (g_tank_shells[0].active && steps < 200) {
      update_tank_shells();
      ++steps;
      if (g_tank_shells[0].active)
        highest = std::min<int>(highest, g_tank_shells[0].y);
    }
    EXPECT_EQ(highest, start - 24);
    EXPECT_GE(steps, 55);
    EXPECT_LE(steps, 65);
    EXPECT_GT(g_tank_shells[0].y, v(327, 177));
    ASSERT_EQ(active_count(g_ground_blasts), 1);
    // The shell moves 2 each step and never crosses the wrap, so the blast lies at 100 + 2 ×
    // steps.
    EXPECT_EQ(g_ground_blasts[0].x, 100 + 2 * steps) << "never wrapped, blast where it lands";
  }
}

TEST_F(TanksTest, ShellThatHitsTheJetIsGone) {
  fire_tank_shell(100, 200, 0);
  // The jet box at (95, 190) covers the shell fired at (100, 200) after its step.
  place_jet(95, 190);
  update_tank_shells();
  EXPECT_EQ(g.player_hit, kAllOnes);
  EXPECT_EQ(g_tank_shells[0].active, 0);
  EXPECT_EQ(count_colour(14, 0, 20, 639, 329), 0) << "erased";
}

TEST_F(TanksTest, FullShellTableDropsTheShot) {
  for (int i = 0; i < kTankShellSlots; ++i)
    fire_tank_shell(int16_t(1000 + i), 300, 0);
  fire_tank_shell(50, 300, 0);
  EXPECT_EQ(active_count(g_tank_shells), kTankShellSlots);
  // The extra shell at 50 finds every slot taken and is dropped; slot 14 still holds the shell
  // fired from 1014.
  EXPECT_EQ(g_tank_shells[14].x, 1014);
}

using FlakTest = GroundTest;

TEST_F(FlakTest, GunMovesOnlyWhileScrollingAndWraps) {
  struct WrapCase {
    int16_t x, scroll, expect;
  };
  // 5 - 6 = -1 becomes 12760, while 12758 + 2 = 12760 becomes 0 and 12757 + 2 = 12759 stays;
  // without scroll the gun does not move.
  const WrapCase cases[] = {
      {5, 6, 12760}, {12758, -2, 0}, {12757, -2, 12759}, {100, 0, 100}, {100, 3, 97},
  };
  for (const WrapCase &c : cases) {
    g.enable.flak_guns = 1;
    g_flak_guns[0] = FlakGun{c.x, kAllOnes};
    g.scroll_speed = c.scroll;
    update_flak_guns();
    EXPECT_EQ(g_flak_guns[0].x, c.expect) << c.x << " - " << c.scroll;
  }
}

TEST_F(FlakTest, ShotGunPaysFiftyAndTheJetPassesOverIt) {
  g.enable.flak_guns = 1;
  g_flak_guns[0] = FlakGun{100, kAllOnes};
  draw_flak_gun(0);
  // A jet right over the gun is neither hit nor destroys it; only the later shot at (120, 325)
  // takes the gun out.
  place_jet(100, 318);
  update_flak_guns();
  EXPECT_EQ(g.player_hit, 0);
  EXPECT_EQ(g_flak_guns[0].active, kAllOnes);

  place_shot(120, 325);
  update_flak_guns();
  EXPECT_EQ(g_flak_guns[0].active, 0);
  EXPECT_EQ(g.score, 50);
  ASSERT_EQ(active_count(g_ground_blasts), 1);
  EXPECT_EQ(g_ground_blasts[0].x, 100);
  EXPECT_EQ(count_colour(4, 0, 320, 639, 329), 0) << "the gun is erased";
}

TEST_F(FlakTest, FiresStraightUpWhenTheLowByteIsBelowFive) {
  for (uint16_t random : {uint16_t(0x0104), uint16_t(0x0005)}) {
    run_with_random(DisplayAdapter::ega_hi, random, [&] {
      g.enable.flak_guns = 1;
      g_flak_guns[0] = FlakGun{100, kAllOnes};
      update_flak_guns();
    });
    // A fired shell starts at the gun's x + 10 with dx 0, and by the end of the same update it is
    // 7 rows above row 320.
    const bool fired = (random & 0xFF) < 5;
    ASSERT_EQ(active_count(g_flak_shells), fired ? 1 : 0);
    if (fired) {
      EXPECT_EQ(g_flak_shells[0].x, 110);
      EXPECT_EQ(g_flak_shells[0].dx, 0);
      EXPECT_EQ(g_flak_shells[0].y, 320 - 7); // stepped once in the same update
    }
  }
}

TEST_F(FlakTest, ShellPeaksAndBurstsOnTheGround) {
  struct FlightCase {
    DisplayAdapter build;
    int highest;
  };
  // EGA high peaks at row 103, and EGA low at -47, above the top of the screen, where the shell
  // stays active without being drawn.
  for (FlightCase c :
       {FlightCase{DisplayAdapter::ega_hi, 103}, FlightCase{DisplayAdapter::ega_lo, -47}}) {
    power_on(c.build);
    g.enable.flak_guns = 1;
    g.scroll_speed = 1;
    fire_flak_shell(200, v(320, 170), 0);
    int steps = 0, highest = 1000;
    bool unseen = false;
    while (g_flak_shells[0].active && steps < 300) {
      update_flak_guns();
      ++steps;
      if (g_flak_shells[0].active) {
        highest = std::min<int>(highest, g_flak_shells[0].y);
        // Rows 0..19 never show the shell colour, even when the shell is up there.
        ASSERT_EQ(count_colour(14, 0, 0, 639, 19), 0);
        unseen |= g_flak_shells[0].y < 20 && count_colour(14, 0, 0, 639, 199) == 0;
      }
    }
    EXPECT_EQ(highest, c.highest);
    EXPECT_EQ(unseen, c.highest < 20) << "above row 20 the shell is not drawn";
    EXPECT_GT(g_flak_shells[0].y, v(326, 176));
    ASSERT_EQ(active_count(g_ground_blasts), 1);
    // With scroll 1 the shell drifts one left per step, so the blast lies at 200 - steps, then 12
    // further left.
    EXPECT_EQ(g_ground_blasts[0].x, 200 - steps - 12);
  }
}

TEST_F(FlakTest, ShellHitsTheJetAndFullTableDropsShells) {
  g.enable.flak_guns = 1;
  fire_flak_shell(100, 200, 0); // stepped to row 193
  place_jet(90, 185);
  update_flak_guns();
  EXPECT_EQ(g.player_hit, kAllOnes);
  EXPECT_EQ(g_flak_shells[0].active, 0);

  for (int i = 0; i < kFlakShellSlots + 1; ++i)
    fire_flak_shell(int16_t(1000 + i), 300, 0);
  EXPECT_EQ(active_count(g_flak_shells), kFlakShellSlots);
  // The extra shell finds no free slot; slot 84 still holds the shell fired from 1084.
  EXPECT_EQ(g_flak_shells[84].x, 1084);
}

} // namespace
