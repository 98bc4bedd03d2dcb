/*
 * Checks the home base, the hostage quarters and the trees on the GroundTest fixture. The home
 * base tests cover where the hangar and runway start on each build, their wrap at the world
 * length, the runway landing test, and the indicator's choice between two directions and the ring.
 * The quarters tests follow a hostage mission: shooting the quarters, the hostage walking, turning
 * toward and boarding a standing jet, and the indicator then turning to the runway. The trees
 * tests cover their wrap and their off-screen placement at init.
 */
#include "display/text.h"
#include "objects/ground_objects_test.h"

namespace {

using HomeBaseTest = GroundTest;

TEST_F(HomeBaseTest, InitPutsHangarAndRunwayAtTheirBuildsPlaces) {
  struct PlaceCase {
    DisplayAdapter build;
    int16_t hangar, runway;
  };
  for (PlaceCase c :
       {PlaceCase{DisplayAdapter::ega_hi, 59, 91}, PlaceCase{DisplayAdapter::cga, 59, 91},
        PlaceCase{DisplayAdapter::hercules, 79, 111}}) {
    power_on(c.build);
    // With the flag off, init leaves the runway at 0.
    init_home_base();
    EXPECT_EQ(g.runway_x, 0) << "nothing while the flag is off";
    g.enable.home_base = 1;
    init_home_base();
    // The hangar goes to 59 and the runway to 91 on ega and cga. Hercules moves both 20 units
    // right, to 79 and 111.
    EXPECT_EQ(g_hangar_x, c.hangar);
    EXPECT_EQ(g.runway_x, c.runway);
  }
  // Drawn in colour 14 on the ground, the runway on row 329.
  power_on(DisplayAdapter::ega_hi);
  g.enable.home_base = 1;
  init_home_base();
  // At 2 pixels a unit, hangar x 59 starts at pixel 118 and runway x 91 starts at pixel 182.
  // Nothing is drawn above row 311.
  EXPECT_GT(count_colour(14, 118, 311, 181, 329), 0);
  EXPECT_GT(count_colour(14, 182, 329, 301, 329), 0);
  EXPECT_EQ(count_colour(14, 0, 0, 639, 310), 0);
}

TEST_F(HomeBaseTest, HangarAndRunwayUseTheLengthWrapAndStandStillWithoutScroll) {
  struct WrapCase {
    int16_t x, scroll, expect;
  };
  // The new x is x - scroll taken modulo 12760. For example 4 - 5 = -1 gives 12759, 12758 + 5 =
  // 12763 gives 3, and 12759 + 1 gives 0.
  const WrapCase cases[] = {
      {4, 5, 12759}, {12758, -5, 3}, {12759, -1, 0}, {100, 3, 97}, {100, 0, 100},
  };
  g.enable.home_base = 1;
  for (const WrapCase &c : cases) {
    g_hangar_x = c.x;
    // The runway sits one unit to the right of the hangar, so the test can check it moves the same
    // way.
    g.runway_x = int16_t(c.x + 1);
    g.scroll_speed = c.scroll;
    update_home_base();
    EXPECT_EQ(g_hangar_x, c.expect) << c.x << " - " << c.scroll;
    EXPECT_EQ(g.runway_x, c.scroll ? length_wrap(c.x + 1 - c.scroll) : c.x + 1);
  }
}

TEST_F(HomeBaseTest, LandedOnRunwayNeedsAStandingJetOverTheRunway) {
  struct LandingCase {
    DisplayAdapter build;
    int16_t jet_x, jet_y, scroll;
    bool landed;
  };
  // Runway 91..151 on row 329 (179); the jet's box is 22 x 12.
  const LandingCase cases[] = {
      {DisplayAdapter::ega_hi, 100, 318, 0, true},
      {DisplayAdapter::ega_hi, 100, 318, 1, false}, // still rolling
      {DisplayAdapter::ega_hi, 100, 317, 0, false}, // row 328 is its lowest
      {DisplayAdapter::ega_hi, 100, 330, 0, true},
      {DisplayAdapter::ega_hi, 70, 318, 0, true}, // the jet's right column 91 touches
      {DisplayAdapter::ega_hi, 69, 318, 0, false},
      {DisplayAdapter::ega_hi, 151, 318, 0, true},
      {DisplayAdapter::ega_hi, 152, 318, 0, false},
      {DisplayAdapter::ega_lo, 100, 168, 0, true},
      {DisplayAdapter::ega_lo, 100, 167, 0, false},
  };
  // The jet lands only with scroll 0, when its bottom row y + 11 is on the runway row or below,
  // and when its columns x..x+21 overlap 91..151. For example y 317 has bottom row 328 and fails,
  // while x 70 reaches column 91 and passes.
  for (const LandingCase &c : cases) {
    power_on(c.build);
    g.runway_x = 91;
    place_jet(c.jet_x, c.jet_y);
    g.scroll_speed = c.scroll;
    EXPECT_EQ(landed_on_runway(), c.landed) << c.jet_x << "," << c.jet_y << " " << c.scroll;
  }
}

TEST_F(HomeBaseTest, IndicatorPointsTheShorterWayOrShowsTheRing) {
  struct PointCase {
    DisplayAdapter build;
    int16_t x;
    uint16_t image;
  };
  // On ega_hi, x 0..319 shows the ring, image 2. Off-screen x up to 6380, which is half of 12760,
  // gives image 0, and beyond that gives image 1. On hercules the ring covers up to 359. On cga, x
  // -1 gives image 0.
  const PointCase cases[] = {
      {DisplayAdapter::ega_hi, 6380, 0},  {DisplayAdapter::ega_hi, 6381, 1},
      {DisplayAdapter::ega_hi, 319, 2},   {DisplayAdapter::ega_hi, 320, 0},
      {DisplayAdapter::ega_hi, 0, 2},     {DisplayAdapter::ega_hi, 12760, 1},
      {DisplayAdapter::hercules, 320, 2}, {DisplayAdapter::hercules, 359, 2},
      {DisplayAdapter::hercules, 360, 0}, {DisplayAdapter::cga, -1, 0},
  };
  for (const PointCase &c : cases) {
    power_on(c.build);
    g.enable.target_indicator = 1;
    init_target_indicator();
    point_target_indicator(c.x);
    EXPECT_EQ(g_target_indicator_image, c.image) << c.x;
  }
  // Drawn in the ground band, and not at all while the flag is off.
  power_on(DisplayAdapter::ega_hi);
  // With the flag off, the image is kept and nothing is drawn.
  g_target_indicator_image = 1;
  point_target_indicator(100);
  EXPECT_EQ(g_target_indicator_image, 1);
  EXPECT_EQ(count_colour(15, 0, 0, 639, 349), 0);
  g.enable.target_indicator = 1;
  point_target_indicator(100);
  // With the flag on, the indicator is drawn at pixels 306..329, rows 333..340.
  EXPECT_GT(count_colour(15, 306, 333, 329, 340), 0);
  EXPECT_EQ(count_colour(15, 0, 0, 639, 332), 0);
}

using QuartersTest = GroundTest;

// Enables the quarters and the indicator, then moves the quarters to x 100 and draws them so they
// are on screen and can be hit.
void start_hostage_mission() {
  g.enable.quarters = 1;
  g.enable.target_indicator = 1;
  init_quarters();
  g_quarters.x = 100;
  draw_quarters();
}

TEST_F(QuartersTest, InitDoesNothingWhileTheFlagIsOff) {
  g_quarters.x = 5;
  init_quarters();
  EXPECT_EQ(g_quarters.x, 5);
  g.enable.quarters = 1;
  g_quarters.destroyed = g_quarters.rescued = 1;
  g_hostage.active = 1;
  init_quarters();
  // With the flag on, init clears the destroyed and rescued flags and the hostage, and puts the
  // quarters at x 638 or beyond.
  EXPECT_GE(g_quarters.x, 638);
  EXPECT_EQ(g_quarters.destroyed, 0);
  EXPECT_EQ(g_quarters.rescued, 0);
  EXPECT_EQ(g_hostage.active, 0);
}

TEST_F(QuartersTest, ShotQuartersPayReleaseTheHostageAndEndTheFrame) {
  for (DisplayAdapter build : {DisplayAdapter::ega_hi, DisplayAdapter::ega_lo}) {
    power_on(build);
    start_hostage_mission();
    // The image is set to 1 so the test can see it left unchanged during the destroying frame.
    g_target_indicator_image = 1;
    place_shot(110, int16_t(v(315, 165) + 5));
    update_quarters();
    EXPECT_NE(g_quarters.destroyed, 0);
    EXPECT_EQ(g.score, 200);
    EXPECT_NE(g_hostage.active, 0);
    EXPECT_EQ(g_hostage.x, 100);
    EXPECT_EQ(g_hostage.y, v(322, 172));
    EXPECT_EQ(g_hostage.dx == 1 ? 0 : 6, g_hostage.anim);
    EXPECT_EQ(g_target_indicator_image, 1) << "the indicator waits for the next frame";
    // Three blasts start at the quarters' x and 10 units to either side, and three bursts of 11
    // make 33 fragments.
    ASSERT_EQ(active_count(g_ground_blasts), 3);
    EXPECT_EQ(g_ground_blasts[0].x, 100);
    EXPECT_EQ(g_ground_blasts[1].x, 110);
    EXPECT_EQ(g_ground_blasts[2].x, 90);
    EXPECT_EQ(active_count(g_debris), 33);
    EXPECT_EQ(g_debris[0].x, 107);
    EXPECT_EQ(g_debris[0].y, v(315, 165));

    // The ruins do not take shots.
    place_shot(110, int16_t(v(315, 165) + 5));
    update_quarters();
    EXPECT_EQ(g_shots[0].active, 1);
    EXPECT_EQ(g.score, 200);
    EXPECT_EQ(g_target_indicator_image, 2) << "then it points at the quarters";
  }
}

TEST_F(QuartersTest, HostageWrapsAtTheSeamAndAnimates) {
  struct WalkCase {
    int16_t x, dx;
    uint16_t anim;
    int16_t scroll, expect_x;
    uint16_t expect_anim;
  };
  // The anim value grows by 1 each update. Walking right, a value above 5 resets to 0. Walking
  // left, a value above 11 resets to 6. So 9 with dx 1 gives 0, and 3 with dx -1 gives 4. x wraps
  // like the enemy jets: 5 + 1 - 10 = -4 gives 12760.
  const WalkCase cases[] = {
      {0, -1, 6, 0, 12760, 7}, {12760, 1, 0, 0, 0, 1},  {12760, 0, 6, 0, 12760, 7},
      {100, 1, 5, 0, 101, 0},  {100, -1, 11, 0, 99, 6}, {100, -1, 3, 0, 99, 4},
      {100, 1, 9, 0, 101, 0},  {5, 1, 0, 10, 12760, 1},
  };
  for (const WalkCase &c : cases) {
    g_hostage = Hostage{c.x, 322, c.dx, kAllOnes, c.anim};
    g.scroll_speed = c.scroll;
    update_hostage();
    EXPECT_EQ(g_hostage.x, c.expect_x) << c.x << " " << c.dx;
    EXPECT_EQ(g_hostage.anim, c.expect_anim) << c.x << " " << c.dx << " " << c.anim;
  }
}

TEST_F(QuartersTest, HostageTurnsToTheJetOnlyWhenItStandsOnTheGround) {
  struct TurnCase {
    DisplayAdapter build;
    int16_t jet_x, jet_y;
    int16_t dx;
  };
  // A jet in the air at y 300, or at y 318 on ega_lo where that is not the ground row, leaves dx
  // at 1. On the ground, jet x 99 on ega_hi and 50 on ega_lo turn the hostage to -1, while 100 and
  // 102 leave it at 1.
  const TurnCase cases[] = {
      {DisplayAdapter::ega_hi, 99, 318, -1}, // the hostage has moved to 99: x >= jet x
      {DisplayAdapter::ega_hi, 100, 318, 1}, {DisplayAdapter::ega_hi, 50, 300, 1},
      {DisplayAdapter::ega_hi, 102, 318, 1}, {DisplayAdapter::ega_hi, 50, 300, 1},
      {DisplayAdapter::ega_lo, 50, 168, -1}, {DisplayAdapter::ega_lo, 50, 318, 1},
  };
  for (const TurnCase &c : cases) {
    power_on(c.build);
    g_hostage = Hostage{100, v(322, 172), 1, kAllOnes, 0};
    place_jet(c.jet_x, c.jet_y);
    g.scroll_speed = 2; // no boarding
    update_hostage();
    EXPECT_EQ(g_hostage.dx, c.dx) << c.jet_x << "," << c.jet_y;
  }
}

TEST_F(QuartersTest, HostageBoardsAStandingJetAndTheIndicatorTurnsToTheRunway) {
  for (DisplayAdapter build : {DisplayAdapter::ega_hi, DisplayAdapter::ega_lo}) {
    power_on(build);
    start_hostage_mission();
    // With the runway at 5000, the indicator after boarding is known to show image 0.
    g.runway_x = 5000;
    g_quarters.destroyed = 1;
    // The hostage walks left from 130 toward the jet at 100.
    g_hostage = Hostage{130, v(322, 172), -1, kAllOnes, 6};
    draw_hostage();
    place_jet(100, v(318, 168));
    g.scroll_speed = 1; // still rolling: no boarding
    update_quarters();
    EXPECT_NE(g_hostage.active, 0);
    g.scroll_speed = 0;
    // From 130 the hostage reaches 121, the jet's right column, after 9 frames, well inside the
    // 20-frame cap.
    for (int frame = 0; frame < 20 && g_hostage.active; ++frame)
      update_quarters();
    EXPECT_EQ(g_hostage.active, 0);
    EXPECT_NE(g_quarters.rescued, 0);
    EXPECT_EQ(g_hostage.x, 121) << "boards when its box touches the jet's";
    EXPECT_EQ(count_colour(15, 0, 20, 639, v(329, 179)), 0) << "no longer shown";
    // The message on the message line in colour 3.
    const int row = v(345, 195);
    EXPECT_GT(count_colour(3, 0, row, 639, row + 4), 0);
    update_quarters();
    EXPECT_EQ(g_target_indicator_image, 0) << "points at the runway at 5000";
  }
}

using TreesTest = GroundTest;

TEST_F(TreesTest, TreesUseTheLengthWrapAndStandStillWithoutScroll) {
  struct WrapCase {
    int16_t x, scroll, expect;
  };
  const WrapCase cases[] = {{4, 5, 12759}, {12758, -5, 3}, {100, 0, 100}, {300, 2, 298}};
  g.enable.trees = 1;
  for (const WrapCase &c : cases) {
    // The fields are x and variant. Slot 7 is used alone, while the other slots stay empty from
    // the fixture.
    g_trees[7] = Tree{c.x, 1};
    g.scroll_speed = c.scroll;
    update_trees();
    EXPECT_EQ(g_trees[7].x, c.expect) << c.x << " - " << c.scroll;
  }
  // A visible tree is drawn in colour 10 on the ground.
  EXPECT_GT(count_colour(10, 596, 318, 619, 329), 0);
  EXPECT_EQ(count_colour(10, 0, 0, 639, 317), 0);
}

TEST_F(TreesTest, InitPlacesFiftyTreesOffScreenOnlyWhileTheFlagIsOn) {
  init_trees();
  // With the flag off, init leaves the cleared table untouched.
  EXPECT_EQ(g_trees[0].x, 0);
  g.enable.trees = 1;
  init_trees();
  for (const Tree &t : g_trees) {
    EXPECT_GE(t.x, 638);
    EXPECT_LE(t.x, 12122);
    EXPECT_LE(t.variant, 2);
  }
}

} // namespace
