#include "world/helpers.h"

#include "display/build.h"
#include "pc/pc.h"
#include "world/game_state.h"

// Boxes cover x..x + w and y..y + h, both ends included; signed 16-bit.
bool hits_player(int16_t x, int16_t y, int16_t w, int16_t h) {
  if (g.player_alive == 0)
    return false;
  if (int16_t(x + w) < g.player_x)
    return false;
  if (x > int16_t(g.player_x + 21))
    return false;
  if (int16_t(y + h) < g.player_y)
    return false;
  if (y > int16_t(g.player_y + 11))
    return false;
  return true;
}

uint16_t random_word() {
  // Latch channel 0 twice: the second latch is ignored while the first count
  // is half read, so the two bytes are one count, low byte first.
  pc::out(0x43, 0x00);
  uint8_t first = pc::in(0x40);
  pc::out(0x43, 0x00);
  uint8_t second = pc::in(0x40);
  uint16_t sample = uint16_t(first * 256 + second);
  uint16_t *s = g.random_state;
  uint16_t r = uint16_t(sample + s[1] + s[2]);
  s[0] = s[1];
  s[1] = s[2];
  s[2] = r;
  return r;
}

int16_t random_range(int16_t lo, int16_t hi) {
  uint16_t n = uint16_t(hi - lo);
  uint16_t step = uint16_t(65535 / n);
  uint16_t r = random_word();
  return int16_t(lo + r / step);
}

int16_t random_world_x() {
  int16_t edge = int16_t(2 * (g_build.screen_units - 1)); // 638, Hercules 718
  for (;;) {
    int16_t x = int16_t(random_word());
    if (x >= edge && x <= kWorldSize - edge)
      return x;
  }
}

bool on_screen(int16_t x) {
  return x >= 0 && x <= g_build.screen_units - 1;
}
