// The space scene: stars, asteroids and flying saucers.
#pragma once
#include <cstdint>

struct Star {
  int16_t x; // screen x; the field repeats every 319 units (359 on Hercules)
  int16_t y; // constant
};

struct Asteroid {
  uint16_t active;  // all ones in use, 0 destroyed
  int16_t x;        // world x, wrapped into 0..12759
  int16_t y;        // top row, constant
  int16_t dx;       // -5..5, constant
  uint16_t variant; // which of the four rocks, 0..3
};

struct Saucer {
  int16_t x;       // world x, wrapped into 0..12759
  int16_t y;       // top row, constant
  int16_t dx;      // -18..18, constant
  uint16_t active; // all ones in use, 0 destroyed
  uint16_t anim;   // 0..9; the image is anim / 2
};

constexpr int kStarSlots = 50;
constexpr int kAsteroidSlots = 150;
constexpr int kSaucerSlots = 20;
extern Star g_stars[kStarSlots];
extern Asteroid g_asteroids[kAsteroidSlots];
extern Saucer g_saucers[kSaucerSlots];

void draw_star(int slot);
void draw_asteroid(int slot);
void draw_saucer(int slot);
