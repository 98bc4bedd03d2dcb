/*
 * Checks the game helpers for hits on the jet and its shots, the random number source and the
 * on-screen test, on the graphics-mode machine that GameTest powers on. The random tests read the
 * 8254 channel 0 count through ports 0x43 and 0x40, as random_word reads it, and aim_next_random
 * uses that to steer the next result. Some tests run power_on or select_build again to cover each
 * display build.
 */
#include <algorithm>

#include "pc/pc.h"
#include "world/game_test.h"
#include "world/helpers.h"
#include "world/player.h"

namespace {

class HelpersTest : public GameTest {
protected:
  // The 8254 channel 0 count, read as random_word reads it.
  static uint16_t timer_sample() {
    pc::out(0x43, 0x00);
    uint8_t first = pc::in(0x40);
    pc::out(0x43, 0x00);
    uint8_t second = pc::in(0x40);
    // The first byte read becomes the high half; the random test swaps the halves back before
    // comparing counts.
    return uint16_t(first * 256 + second);
  }
  // Sets the random state so that the next random_word is close to `r`:
  // the timer moves on by a fixed amount between two samples.
  static void aim_next_random(uint16_t r) {
    // With both earlier results zero, random_word returns just its own sample.
    g.random_state[1] = g.random_state[2] = 0;
    uint16_t before = timer_sample();
    uint16_t drift = uint16_t(before - random_word());
    g.random_state[1] = 0;
    // The next sample is predicted as this one minus drift, so adding state[2] makes the next
    // result about r.
    g.random_state[2] = uint16_t(r - uint16_t(timer_sample() - drift));
  }
};

struct BoxCase {
  int16_t x, y, w, h;
  uint16_t alive;
  bool hit;
};

TEST_F(HelpersTest, HitsPlayerCountsTouchingBoxesWhileAlive) {
  // The jet's box: columns 100..121, rows 200..211.
  const BoxCase cases[] = {
      {80, 200, 20, 5, 1, true},  // x + w == player x
      {80, 200, 19, 5, 1, false}, // one short
      {121, 200, 5, 5, 1, true},  // x == player x + 21
      {122, 200, 5, 5, 1, false},
      {100, 190, 5, 10, 1, true}, // y + h == player y
      {100, 190, 5, 9, 1, false},
      {100, 211, 5, 5, 1, true}, // y == player y + 11
      {100, 212, 5, 5, 1, false},
      {90, 190, 60, 60, 0, false}, // overlapping, but no jet in play
      {90, 190, 60, 60, kAllOnes, true},
  };
  // Edges touch inclusively on both axes. A box ending at column 100 or starting at 121 hits, and
  // one a column further misses; 1 and kAllOnes both count as alive.
  g.player_x = 100;
  g.player_y = 200;
  for (const BoxCase &c : cases) {
    g.player_alive = c.alive;
    EXPECT_EQ(hits_player(c.x, c.y, c.w, c.h), c.hit)
        << c.x << "," << c.y << " " << c.w << "x" << c.h;
  }
}

TEST_F(HelpersTest, HitsPlayerShotRemovesOnlyTheLowerSlotPerCall) {
  g_shots[2] = Shot{1, 100, 100, 10, 0, 0};
  g_shots[5] = Shot{1, 104, 101, 10, 0, 0};
  g_shots[6] = Shot{1, 200, 100, 10, 0, 0};
  g.player_alive = 0; // does not matter
  // Only shot 2 is drawn, so the colour count after the hit shows that removing it erased it.
  draw_shot(2);
  EXPECT_TRUE(hits_player_shot(90, 95, 20, 10));
  EXPECT_EQ(g_shots[2].active, 0);
  EXPECT_EQ(g_shots[5].active, 1);
  EXPECT_EQ(count_colour(12, 0, 0, 639, 349), 0) << "the removed shot is erased";
  EXPECT_TRUE(hits_player_shot(90, 95, 20, 10));
  EXPECT_EQ(g_shots[5].active, 0);
  // With 2 and 5 gone, shot 6 at x 200 is outside the box.
  EXPECT_FALSE(hits_player_shot(90, 95, 20, 10));
  EXPECT_EQ(g_shots[6].active, 1);

  // The shot's box: x..x + 8, y..y + 3.
  EXPECT_TRUE(hits_player_shot(208, 103, 5, 5));
  // The previous call removed shot 6, so it is made active again for the edge checks.
  g_shots[6].active = 1;
  EXPECT_FALSE(hits_player_shot(209, 100, 5, 5));
  EXPECT_FALSE(hits_player_shot(200, 104, 5, 5));
}

TEST_F(HelpersTest, RandomWordAddsTheSwappedTimerCountToTheLastTwoResults) {
  // Swaps the bytes of a sample back into a count.
  auto count = [](uint16_t sample) { return uint16_t(sample >> 8 | sample << 8); };
  g.random_state[0] = 9;
  g.random_state[1] = g.random_state[2] = 0;
  uint16_t before = timer_sample();
  uint16_t a = random_word();
  // The first result is its own sample, since both earlier results are 0, taken fewer than 20
  // counts after the test's sample.
  uint16_t elapsed = uint16_t(count(before) - count(a)); // the timer counts down
  EXPECT_GT(elapsed, 0);
  EXPECT_LT(elapsed, 20);
  // state[0] takes the old state[1], and state[2] takes the new result.
  EXPECT_EQ(g.random_state[0], 0);
  EXPECT_EQ(g.random_state[2], a);

  uint16_t b = random_word();
  uint16_t after = timer_sample();
  // b minus a is b's own sample, because a was the only non-zero earlier result.
  elapsed = uint16_t(count(uint16_t(b - a)) - count(after));
  EXPECT_LT(elapsed, 20);
  uint16_t c = random_word();
  // After three calls the state holds the last three results, oldest first.
  EXPECT_EQ(g.random_state[0], a);
  EXPECT_EQ(g.random_state[1], b);
  EXPECT_EQ(g.random_state[2], c);
}

TEST_F(HelpersTest, RandomRangeReachesItsTopAndForSomeWidthsOneMore) {
  struct RangeCase {
    int16_t lo, hi;
    uint16_t r;
    int16_t expect;
  };
  // For 0..319 the extreme words give exactly the ends, while 20..321 reaches 322 from both 65535
  // and 65534, one past its top.
  const RangeCase cases[] = {
      {0, 319, 65535, 319}, {0, 319, 0, 0},       {20, 321, 65535, 322}, {20, 321, 65534, 322},
      {-20, 20, 0, -20},    {-20, 20, 65535, 20}, {-40, -1, 0, -40},
  };
  for (const RangeCase &c : cases) {
    bool seen = false;
    // The aim is only close, so a case may need several attempts.
    for (int attempt = 0; attempt < 20 && !seen; ++attempt) {
      aim_next_random(c.r);
      seen = random_range(c.lo, c.hi) == c.expect;
    }
    EXPECT_TRUE(seen) << c.lo << ".." << c.hi << " with " << c.r;
  }
}

TEST_F(HelpersTest, RandomWorldXStaysAScreenAwayInEveryBuild) {
  struct WorldCase {
    DisplayAdapter build;
    int16_t lo, hi;
  };
  for (WorldCase c : {WorldCase{DisplayAdapter::ega_hi, 638, 12122},
                      WorldCase{DisplayAdapter::hercules, 718, 12042}}) {
    power_on(c.build);
    int16_t least = kWorldSize, most = 0;
    for (int i = 0; i < 3000; ++i) {
      int16_t x = random_world_x();
      least = std::min(least, x);
      most = std::max(most, x);
    }
    EXPECT_GE(least, c.lo);
    EXPECT_LE(most, c.hi);
    // Within 200 of each bound after 3000 draws, so the range is used near both ends.
    EXPECT_LT(least, c.lo + 200);
    EXPECT_GT(most, c.hi - 200);
  }
}

TEST_F(HelpersTest, OnScreenIsTheBuildsWidth) {
  struct ScreenCase {
    DisplayAdapter build;
    int16_t x;
    bool on;
  };
  // Columns 0..319 are on screen for ega_hi and cga and 0..359 for hercules; negative values, down
  // to -32768, are off.
  const ScreenCase cases[] = {
      {DisplayAdapter::ega_hi, -1, false},     {DisplayAdapter::ega_hi, 0, true},
      {DisplayAdapter::ega_hi, 319, true},     {DisplayAdapter::ega_hi, 320, false},
      {DisplayAdapter::cga, 319, true},        {DisplayAdapter::cga, 320, false},
      {DisplayAdapter::hercules, 359, true},   {DisplayAdapter::hercules, 360, false},
      {DisplayAdapter::ega_lo, -32768, false},
  };
  for (const ScreenCase &c : cases) {
    // select_build alone sets the width, without a new power_on.
    select_build(c.build);
    EXPECT_EQ(on_screen(c.x), c.on) << int(c.build) << " " << c.x;
  }
}

} // namespace
