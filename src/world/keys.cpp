/*
 * Reads the keyboard through the BIOS for the frame loop. read_keys takes at most one waiting key
 * into g.key_code each frame and handles pausing; scroll_keys turns that same code into a change
 * of g.scroll_speed, so it must run after read_keys in the same frame.
 */
#include "world/keys.h"

#include "pc/pc.h"
#include "world/game_state.h"

namespace {
uint8_t character_of(uint16_t word) {
  return uint8_t(word & 0xFF);
}
} // namespace

// A result of 0 means no key was waiting, so callers can compare g.key_code against key codes
// without a separate flag.
uint16_t poll_key() {
  uint16_t word;
  if (!pc::bios_key_waiting(word))
    return 0;
  return pc::bios_read_key();
}

void read_keys() {
  g.key_code = poll_key();
  uint8_t c = character_of(g.key_code);
  // Pressing p during the pause sets single_step, so the next frame pauses again with no key
  // needed; each further p then runs one frame.
  if (g.single_step != 0 || c == 'p' || c == 'P') {
    // Paused before anything moves; the key that resumes is used up here.
    g.single_step = 0;
    uint16_t resume = pc::bios_read_key();
    // OR-ing 32 folds 'P' into 'p', so either case continues single-stepping.
    if ((character_of(resume) | 32) == 'p')
      g.single_step = kAllOnes;
  }
}

void scroll_keys() {
  if (g.player_alive == 0)
    return;
  int speed = g.scroll_speed;
  // The arrow keys keep the speed within -20..20: at 20, Right leaves it at 20.
  if (g.key_code == kKeyLeft) {
    g.last_scroll_speed = g.scroll_speed;
    speed -= 5;
    if (speed < -20)
      speed = -20;
  } else if (g.key_code == kKeyRight) {
    g.last_scroll_speed = g.scroll_speed;
    speed += 5;
    if (speed > 20)
      speed = 20;
  }
  // Home and PgUp have no limit.
  if (g.key_code == kKeyHome) {
    g.last_scroll_speed = int16_t(speed);
    speed -= 5;
  }
  if (g.key_code == kKeyPgUp) {
    g.last_scroll_speed = int16_t(speed);
    speed += 5;
  }
  g.scroll_speed = int16_t(speed);
}

void flush_keys() {
  uint16_t word;
  while (pc::bios_key_waiting(word))
    pc::bios_read_key();
}

// Blocks and drops every key until one whose character byte is 13 (Enter).
void wait_enter() {
  while (character_of(pc::bios_read_key()) != 13) {
  }
}
