// A fixture for the object kinds: the game fixture with empty explosion
// tables, plus shots placed by hand and counts of what a kind left behind.
#pragma once
#include <cstdint>

#include "objects/explosions.h"
#include "objects/objects.h"
#include "world/game_test.h"

class ObjectsTest : public GameTest {
protected:
  void power_on(DisplayAdapter build) {
    GameTest::power_on(build);
    clear_debris();
    clear_ground_blasts();
  }
  void SetUp() override { power_on(DisplayAdapter::ega_hi); }

  // An active shot whose box starts at (x, y).
  static void place_shot(int16_t x, int16_t y, int slot = 0) {
    g_shots[slot] = Shot{1, x, y, 0, 0, 0};
  }
  static int active_debris() {
    int n = 0;
    for (const Fragment &f : g_debris)
      n += f.active != 0;
    return n;
  }
  static int active_blasts() {
    int n = 0;
    for (const GroundBlast &b : g_ground_blasts)
      n += b.active != 0;
    return n;
  }
  // The jet well away from everything, alive.
  static void park_jet() { place_jet(160, 40); }
};
