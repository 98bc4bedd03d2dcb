/*
 * Keeps the score, high score and jet count on the status line, redrawing each number in place
 * after every change, and runs the TIME REMAINING countdown on the message line. draw_status_line
 * writes the labels, then the values through add_score(0) and add_jets(0).
 */
#include "world/score.h"

#include "display/build.h"
#include "display/display.h"
#include "display/text.h"
#include "world/game_state.h"

void add_score(uint16_t points) {
  g.score = uint16_t(g.score + points);
  // The high score only follows the score upward and is redrawn only when it is beaten.
  if (g.high_score < g.score) {
    set_draw_colour(14);
    set_text_position(63, 2);
    g.high_score = g.score;
    draw_number5_large(g.high_score);
  }
  set_draw_colour(14);
  set_text_position(17, 2);
  draw_number5_large(g.score);
}

void add_jets(uint8_t n) {
  g.jets = uint8_t(g.jets + n);
  set_draw_colour(14);
  set_text_position(14, 12);
  draw_number2_large(g.jets);
}

void draw_status_line() {
  set_draw_colour(12);
  set_text_position(1, 2);
  draw_text_large("SCORE");
  set_text_position(35, 2);
  draw_text_large("HIGHSCORE");
  set_text_position(63, 2);
  draw_number5_large(g.high_score);
  add_score(0);
  set_draw_colour(12);
  set_text_position(1, 12);
  draw_text_large("JETS");
  add_jets(0);
}

void clear_message_line() {
  set_text_position(0, v(345, 195));
  int spaces = h(39, 44);
  for (int i = 0; i < spaces; ++i)
    draw_char_small(' ');
}

// A non-zero start sets the counter, draws the label and returns false. Each later call with start
// 0 takes one off, redraws the number and returns true on reaching 0; for example, value 3 returns
// true on the third such call.
bool run_time_remaining(uint16_t start, uint16_t value) {
  if (start != 0) {
    g.time_remaining = value;
    clear_message_line();
    set_draw_colour(2);
    set_text_position(h(19, 24), v(345, 195));
    draw_text_small("TIME REMAINING");
    return false;
  }
  g.time_remaining = uint16_t(g.time_remaining - 1);
  set_draw_colour(3);
  set_text_position(h(49, 54), v(345, 195));
  draw_number5_small(g.time_remaining);
  return g.time_remaining == 0;
}
