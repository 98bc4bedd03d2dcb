/*
 * Checks ground blasts and debris fragments on the GroundTest fixture. The blast tests cover where
 * a blast is drawn on each build, its phase and scrolling until it ends, the x limits for starting
 * one, and its 20-slot table. The fragment tests cover the 11-fragment bursts and their ranges, a
 * flight under gravity until landing, and turning through four images. Screen checks count
 * colour-12 pixels inside rectangles of the scan-out.
 */
#include "objects/ground_objects_test.h"

namespace {

using ExplosionsTest = GroundTest;

TEST_F(ExplosionsTest, BlastStandsOnTheGroundShowsElevenImagesAndGoesAfter22Updates) {
  struct ProfileCase {
    DisplayAdapter build;
    int top; // in pixels of the scan-out
  };
  for (ProfileCase c :
       {ProfileCase{DisplayAdapter::ega_hi, 310}, ProfileCase{DisplayAdapter::ega_lo, 160}}) {
    power_on(c.build);
    // With scroll 1 the blast's x drops by one on each update.
    g.scroll_speed = 1;
    spawn_ground_blast(100);
    ASSERT_EQ(active_count(g_ground_blasts), 1);
    // The blast fills the 20 rows top..top+19 and nothing outside them.
    EXPECT_GT(count_colour(12, 150, c.top, 270, c.top + 19), 0);
    EXPECT_EQ(count_colour(12, 0, 0, 639, c.top - 1), 0) << "nothing above the blast's rows";
    EXPECT_EQ(count_colour(12, 0, c.top + 20, 639, c.top + 20), 0);
    // The phase grows by 2 on each update and reaches 42 after 21 updates. The 22nd update ends
    // the blast and erases it.
    for (int update = 1; update <= 21; ++update) {
      update_ground_blasts();
      ASSERT_EQ(g_ground_blasts[0].phase, 2 * update);
      ASSERT_EQ(g_ground_blasts[0].x, 100 - update) << "moves with the scroll";
    }
    update_ground_blasts();
    EXPECT_EQ(g_ground_blasts[0].active, 0);
    EXPECT_EQ(count_colour(12, 0, 0, 639, 199), 0) << "the last image is erased";
  }
}

TEST_F(ExplosionsTest, BlastStartLimitsAndFullTable) {
  struct StartCase {
    DisplayAdapter build;
    int16_t x;
    bool started;
  };
  // A blast at x 639 is refused on ega_hi and cga, while 638 and -5 start. On hercules the limit
  // moves to 719, so 718 still starts.
  const StartCase cases[] = {
      {DisplayAdapter::ega_hi, 638, true},    {DisplayAdapter::ega_hi, 639, false},
      {DisplayAdapter::ega_hi, -5, true},     {DisplayAdapter::cga, 639, false},
      {DisplayAdapter::hercules, 639, true},  {DisplayAdapter::hercules, 718, true},
      {DisplayAdapter::hercules, 719, false},
  };
  for (const StartCase &c : cases) {
    power_on(c.build);
    spawn_ground_blast(c.x);
    EXPECT_EQ(active_count(g_ground_blasts), c.started ? 1 : 0) << c.x;
  }
  power_on(DisplayAdapter::ega_hi);
  // The 21 spawns at x 400..420 fill all 20 slots, so slot 19 holds 419. All of them lie beyond x
  // 291, so nothing is drawn.
  for (int i = 0; i < 21; ++i)
    spawn_ground_blast(int16_t(400 + i));
  EXPECT_EQ(active_count(g_ground_blasts), 20);
  EXPECT_EQ(g_ground_blasts[19].x, 419) << "the 21st is dropped";
  EXPECT_EQ(count_colour(12, 0, 0, 639, 349), 0) << "blasts beyond x 291 are not drawn";
}

TEST_F(ExplosionsTest, BlastBeyondTheRightEdgeScrollsIntoView) {
  g.scroll_speed = 10;
  spawn_ground_blast(400);
  for (int i = 0; i < 10; ++i)
    update_ground_blasts();
  // After ten updates the blast is at x 300 and still not drawn. One more update takes it to 290,
  // which lands on pixel column 580 at 2 pixels a unit.
  EXPECT_EQ(g_ground_blasts[0].x, 300);
  EXPECT_EQ(count_colour(12, 0, 0, 639, 349), 0);
  update_ground_blasts();
  EXPECT_EQ(g_ground_blasts[0].x, 290);
  EXPECT_GT(count_colour(12, 580, 310, 639, 329), 0);
}

TEST_F(ExplosionsTest, DebrisStartsElevenFragmentsWithinTheirRanges) {
  for (int burst = 0; burst < 4; ++burst)
    spawn_debris(100, 200);
  EXPECT_EQ(active_count(g_debris), 44);
  for (const Fragment &f : g_debris) {
    if (!f.active)
      continue;
    EXPECT_EQ(f.x, 100);
    EXPECT_EQ(f.y, 200);
    EXPECT_GE(f.dx, -10);
    EXPECT_LE(f.dx, 10);
    EXPECT_GE(f.vy, -30);
    EXPECT_LE(f.vy, 10);
    EXPECT_LE(f.image, 3);
  }
  // Slot 44 is marked by hand. A burst then takes only the free slots up to 50, so it starts 5
  // fragments instead of 11.
  g_debris[44].active = kAllOnes; // 45 in flight
  spawn_debris(100, 200);
  EXPECT_EQ(active_count(g_debris), 50) << "only 5 more start";
}

TEST_F(ExplosionsTest, FragmentRisesFallsAndLandsOnItsProfilesRow) {
  struct FlightCase {
    DisplayAdapter build;
    int16_t y, vy;
    int highest, frames;
  };
  const FlightCase cases[] = {
      {DisplayAdapter::ega_hi, 200, -30, 72, 78},
      {DisplayAdapter::ega_lo, 50, -30, -78, 78}, // far above the status line
  };
  for (const FlightCase &c : cases) {
    power_on(c.build);
    g.scroll_speed = 2;
    // The fields are active, x 100, y, dx 1, vy and image 0. The fragment is drawn first so the
    // update can erase its old image.
    g_debris[3] = Fragment{kAllOnes, 100, c.y, 1, c.vy, 0};
    draw_debris(3);
    int highest = c.y, frames = 0;
    // The 500-frame cap ends the loop even if the fragment never lands.
    while (g_debris[3].active && frames < 500) {
      update_debris();
      ++frames;
      if (g_debris[3].active)
        highest = std::min<int>(highest, g_debris[3].y);
      // A fragment above row 20 is not drawn.
      ASSERT_EQ(count_colour(12, 0, 0, 639, 19), 0);
    }
    // Each frame y moves by floor(vy / 4) and then vy grows by 1. From vy -30 the rises add up to
    // 8+8+7*4+6*4+5*4+4*4+3*4+2*4+1*4 = 128, so y 200 peaks at 72. In both cases the landing row
    // lies 254 rows below the peak, so both need 30 rising frames and 48 falling frames, 78 in
    // all.
    EXPECT_EQ(highest, c.highest);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(g_debris[3].x, 100 - frames) << "dx 1 less scroll 2 each frame";
    EXPECT_GE(g_debris[3].y, v(326, 176));
    EXPECT_EQ(count_colour(12, 0, 0, 639, 199), 0);
  }
}

TEST_F(ExplosionsTest, FragmentTurnsThroughItsFourImages) {
  // Image 3 turns to 0 on the next update, so the images cycle through 0..3.
  g_debris[0] = Fragment{kAllOnes, 100, 100, 0, -8, 3};
  update_debris();
  EXPECT_EQ(g_debris[0].image, 0);
  update_debris();
  EXPECT_EQ(g_debris[0].image, 1);
  EXPECT_EQ(g_debris[0].y, 100 - 2 - 2); // floor(-8 / 4), then floor(-7 / 4)
}

} // namespace
