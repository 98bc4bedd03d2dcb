/*
 * Checks the landscape: the shape of the generated height map on each build, scrolling the view
 * offset across the world's end, and drawing the line as one XOR dot per column so that a second
 * draw erases it. Entry kWorldSize is read as well, and it holds the end height like entry 0,
 * which lets the line join at the wrap.
 */
#include <cstdlib>

#include "objects/ground_objects_test.h"
#include "world/landscape.h"

namespace {

using LandscapeTest = GroundTest;

TEST_F(LandscapeTest, MapIsFlatStretchesJoinedBySlopesAndEndsOnTheEndHeight) {
  struct ProfileCase {
    DisplayAdapter build;
    int end, lowest, highest, steer;
  };
  // The end height is 152 on ega_hi and 100 on ega_lo, inside 50..254 and 50..149. steer is the
  // number of final columns allowed to turn back toward the end height.
  for (ProfileCase c : {ProfileCase{DisplayAdapter::ega_hi, 152, 50, 254, 150},
                        ProfileCase{DisplayAdapter::ega_lo, 100, 50, 149, 75}}) {
    power_on(c.build);
    generate_landscape();
    const uint8_t *map = g.height_map;
    EXPECT_EQ(map[0], c.end);
    EXPECT_EQ(map[1], c.end) << "a new map starts with a flat stretch";
    EXPECT_EQ(map[kWorldSize], c.end);
    for (int i = 0; i < kWorldSize; ++i) {
      ASSERT_GE(map[i], c.lowest) << i;
      ASSERT_LE(map[i], c.highest) << i;
      // At i = kWorldSize - 1 this reads entry kWorldSize. The one-row rule below skips that last
      // step, where the map closes on the end height.
      int step = map[i + 1] - map[i];
      if (i + 1 < kWorldSize) {
        ASSERT_LE(std::abs(step), 1) << "slopes climb one row per column, at " << i;
      }
      // Where a slope reaches its target a plateau of 1..30 columns starts,
      // so a slope never turns straight into the other direction (except
      // where the last columns steer back to the end height).
      const int before = i > 0 ? map[i] - map[i - 1] : 0;
      // The final steer + 1 columns are left out of the no-sharp-turn check.
      if (i < kWorldSize - c.steer - 1 && step != 0 && before != 0) {
        ASSERT_EQ(before, step) << "a slope turns without a flat stretch at " << i;
      }
    }
    if (c.end == 152) {
      EXPECT_LE(std::abs(map[kWorldSize - 1] - 152), 1) << "the line is continuous at the wrap";
    }
  }
}

TEST_F(LandscapeTest, ScrollMovesTheViewOffsetWithTheEndWrap) {
  struct ScrollCase {
    uint16_t offset;
    int16_t speed;
    uint16_t expect;
  };
  // The offset plus the speed wraps like the enemy jets, and the remainder is dropped. For example
  // 12750 + 20 = 12770 gives 0, not 10, and 5 - 20 = -15 gives 12760.
  const ScrollCase cases[] = {
      {12750, 20, 0},     // the remainder is lost
      {5, -20, 12760},    // not 12745
      {12740, 20, 12760}, // 12760 itself is kept
      {12760, 1, 0},      {0, -1, 12760}, {100, 3, 103}, {100, 0, 100},
  };
  generate_landscape();
  for (const ScrollCase &c : cases) {
    g.view_offset = c.offset;
    g.scroll_speed = c.speed;
    scroll_landscape();
    EXPECT_EQ(g.view_offset, c.expect) << c.offset << " by " << c.speed;
  }
}

TEST_F(LandscapeTest, LineIsOneXorDotPerColumnAndReachesPastTheEndIntoEntryZero) {
  for (int i = 0; i <= kWorldSize; ++i)
    g.height_map[i] = 100;
  for (int i = 12700; i <= kWorldSize; ++i)
    g.height_map[i] = 60;
  // From offset 12700, entries 12700..12760 fill screen columns 0..60 and entry 0 follows in
  // column 61.
  g.view_offset = 12700;
  draw_landscape();
  // Screen column 60 shows entry 12760, column 61 entry 0 (2 pixels a unit).
  EXPECT_EQ(count_colour(14, 120, 60, 121, 60), 2);
  EXPECT_EQ(count_colour(14, 122, 100, 123, 100), 2);
  // 320 columns of 2 pixels each make 640 lit pixels.
  EXPECT_EQ(count_colour(14, 0, 20, 639, 329), 640);

  g.scroll_speed = 0;
  scroll_landscape(); // neither erased nor redrawn
  EXPECT_EQ(count_colour(14, 0, 20, 639, 329), 640);
  draw_landscape();
  // Drawing a second time over the same line clears every dot, because each dot is drawn with XOR.
  EXPECT_EQ(count_colour(14, 0, 20, 639, 329), 0);
}

TEST_F(LandscapeTest, HerculesDrawsAllItsColumns) {
  power_on(DisplayAdapter::hercules);
  for (int i = 0; i <= kWorldSize; ++i)
    g.height_map[i] = 100;
  draw_landscape();
  pc::Picture picture = pc::scan_out();
  int lit = 0;
  for (int x = 0; x < picture.width; ++x)
    lit += picture.pixels[100 * picture.width + x] != 0;
  // On hercules all 720 pixels of row 100 are lit.
  EXPECT_EQ(lit, 720);
}

} // namespace
