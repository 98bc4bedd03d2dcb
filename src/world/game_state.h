// The game state: one set of values that every part of the game sees.
// Widths are the game's own; flags are 0 off and all ones (0xFFFF) on,
// though any nonzero value counts as on.
#pragma once
#include <cstdint>

constexpr int16_t kWorldSize = 12760; // the world wraps around every 12760 units
constexpr uint16_t kAllOnes = 0xFFFF;
constexpr uint16_t kEndOfLife = 0xFFFF; // key code signal: the jet is lost
constexpr uint16_t kEscOnPreGame = 0x001B;

// One byte per object kind: 0 off, nonzero on.
struct EnableFlags {
  uint8_t tanks, bombers, enemy_jets, oil_tankers, flak_guns, head_of_doom, spores, soldiers,
      saucers, home_base, launchers, target_indicator, trees, quarters;
};

struct GameState {
  // Shared with the timer interrupt: each read and written whole.
  volatile uint16_t frame_flag;
  volatile uint16_t blink_countdown;
  volatile uint16_t blink_phase;

  uint16_t key_code;
  uint16_t single_step;
  int16_t scroll_speed;
  int16_t last_scroll_speed;
  uint16_t view_offset;
  uint8_t height_map[kWorldSize + 1];
  EnableFlags enable;

  // The jet.
  int16_t player_x, player_y;
  int16_t player_target_x;
  int16_t player_step_x;
  int16_t player_vertical_speed;
  uint16_t player_image;
  uint16_t player_alive;
  uint16_t player_hit;
  uint16_t fall_started;
  uint16_t explosion;
  uint16_t explosion_started;
  uint16_t explosion_countdown;

  uint8_t jets;
  uint16_t score;
  uint16_t high_score;
  uint16_t mission;
  uint16_t targets_left;
  uint16_t briefing_due;
  uint16_t restart;
  uint16_t time_remaining;
  int16_t runway_x;
  uint16_t random_state[3]; // s0, s1, s2

  uint32_t frames; // frames run since start (for diagnostics only)
};

extern GameState g;

// Back to the values at program start (tests).
void reset_game_state();

// World x wraps. End wrap: above 12760 becomes 0, below 0 becomes 12760.
inline int16_t end_wrap(int x) {
  if (x > kWorldSize)
    return 0;
  if (x < 0)
    return kWorldSize;
  return int16_t(x);
}
// Length wrap: the overshoot carries over, by 12760 either way.
inline int16_t length_wrap(int x) {
  if (x >= kWorldSize)
    return int16_t(x - kWorldSize);
  if (x < 0)
    return int16_t(x + kWorldSize);
  return int16_t(x);
}
// Seam wrap: as the end wrap, but 12760 itself already goes back to 0.
inline int16_t seam_wrap(int x) {
  if (x >= kWorldSize)
    return 0;
  if (x < 0)
    return kWorldSize;
  return int16_t(x);
}
// Turning an enable flag on: decrement the byte from 0 (an on flag stays on).
inline void turn_on(uint8_t &flag) {
  if (flag == 0)
    flag = 0xFF;
}
