/*
 * Tests the score and jet counters, the frame timer and the message line, and reads the picture
 * back to see which numbers were drawn. draw_status_line shows the high score in colour 12; once
 * add_score passes it, it is raised and redrawn in colour 14, and the score itself is drawn in 14.
 * clear_message_line must return the screen exactly to blank.
 */
#include "display/text.h"
#include "world/game_test.h"
#include "world/score.h"

namespace {

class ScoreTest : public GameTest {
protected:
  // The numbers of the status line, in pixels of the 640x350 screen.
  static int high_score_pixels(int colour) { return count_colour(colour, 504, 2, 639, 8); }
  // The boxes are screen pixel rectangles as (x0, y0, x1, y1).
  static int score_pixels(int colour) { return count_colour(colour, 136, 2, 260, 8); }
};

TEST_F(ScoreTest, AddScoreRaisesAndRedrawsTheHighScoreWhenPassed) {
  struct ScoreCase {
    uint16_t score, high, points, expect_score, expect_high;
    bool high_redrawn;
  };
  // Sums wrap in 16 bits, so 65530 + 10 gives 4, which does not pass 65535. A case with score
  // above the high score is skipped after the draw. It still leaves the high score at 65535, drawn
  // in colour 14, for the checks after the loop.
  const ScoreCase cases[] = {
      {0, 500, 0, 0, 500, false},
      {495, 500, 25, 520, 520, true},
      {500, 500, 0, 500, 500, false},
      {65530, 65535, 10, 4, 65535, false}, // wraps; the high score stays
      {65535, 100, 0, 65535, 65535, true},
  };
  for (const ScoreCase &c : cases) {
    set_graphics_mode();
    g.score = c.score;
    g.high_score = c.high;
    g.jets = 3;
    draw_status_line(); // itself adds 0
    if (c.score > c.high)
      continue;
    EXPECT_EQ(high_score_pixels(14), 0);
    EXPECT_GT(high_score_pixels(12), 0);
    add_score(c.points);
    EXPECT_EQ(g.score, c.expect_score);
    EXPECT_EQ(g.high_score, c.expect_high);
    EXPECT_EQ(high_score_pixels(14) > 0, c.high_redrawn) << c.score << "+" << c.points;
    EXPECT_GT(score_pixels(14), 0);
    EXPECT_EQ(score_pixels(12), 0);
  }
  // A score above the high score at the status line's drawing raises it at once.
  EXPECT_EQ(g.high_score, 65535);
  EXPECT_GT(high_score_pixels(14), 0);
}

TEST_F(ScoreTest, AddJetsWrapsInEightBitsAndShowsTwoDigits) {
  g.jets = 1;
  // The jet count is 8 bits: 1 + 255 = 256 wraps to 0.
  add_jets(255);
  EXPECT_EQ(g.jets, 0);
  // "00" as the large font writes it.
  pc::Picture zeros = pc::scan_out();
  // A fresh screen with only "00" drawn at text position (14, 12) must match the status line's
  // picture.
  set_graphics_mode();
  set_draw_colour(14);
  set_text_position(14, 12);
  draw_number2_large(0);
  EXPECT_EQ(pc::scan_out().pixels, zeros.pixels);
  EXPECT_GT(count_colour(14, 112, 12, 160, 18), 0);

  add_jets(5);
  EXPECT_EQ(g.jets, 5);
}

TEST_F(ScoreTest, TimeRemainingCountsAThousandFrames) {
  // kAllOnes loads the counter with 1000 and returns false. Each call with (0, 0) then counts down
  // one frame and returns true on the 1000th.
  EXPECT_FALSE(run_time_remaining(kAllOnes, 1000));
  EXPECT_EQ(g.time_remaining, 1000);
  int expired_at = 0;
  for (int i = 1; i <= 1000; ++i)
    if (run_time_remaining(0, 0)) {
      expired_at = i;
      break;
    }
  EXPECT_EQ(expired_at, 1000);
  EXPECT_EQ(g.time_remaining, 0);
}

TEST_F(ScoreTest, ClearMessageLineBlanksItInEachBuild) {
  struct LineCase {
    DisplayAdapter build;
    int16_t row;
  };
  // The message line is on row 345 in the 350-line builds and on row 195 in ega_lo.
  for (LineCase c : {LineCase{DisplayAdapter::ega_hi, 345}, LineCase{DisplayAdapter::ega_lo, 195},
                     LineCase{DisplayAdapter::hercules, 345}}) {
    power_on(c.build);
    pc::Picture blank = pc::scan_out();
    set_draw_colour(15);
    set_text_position(0, c.row);
    draw_text_small("MISSION COMPLETE  RETURN TO BASE XXXXXX"); // 39 characters
    EXPECT_NE(pc::scan_out().pixels, blank.pixels);
    clear_message_line();
    EXPECT_EQ(pc::scan_out().pixels, blank.pixels) << int(c.build);
  }
}

} // namespace
