// A fixture for the ground kinds, explosions and bombers: a fresh machine
// with all their slot tables empty, and a way to make a scene's random draw
// come out as wanted.
#pragma once
#include <cstdint>

#include "objects/bombers.h"
#include "objects/explosions.h"
#include "objects/flak_guns.h"
#include "objects/home_base.h"
#include "objects/objects.h"
#include "objects/quarters.h"
#include "objects/tanks.h"
#include "objects/trees.h"
#include "world/game_state.h"
#include "world/game_test.h"

class GroundTest : public GameTest {
protected:
  void SetUp() override { power_on(DisplayAdapter::ega_hi); }

  void power_on(DisplayAdapter build) {
    GameTest::power_on(build);
    for (auto &s : g_ground_blasts)
      s = {};
    for (auto &s : g_debris)
      s = {};
    for (auto &s : g_bombers)
      s = {};
    for (auto &s : g_bombs)
      s = {};
    for (auto &s : g_tanks)
      s = {};
    for (auto &s : g_tank_shells)
      s = {};
    for (auto &s : g_flak_guns)
      s = {};
    for (auto &s : g_flak_shells)
      s = {};
    for (auto &s : g_trees)
      s = {};
    g_quarters = {};
    g_hostage = {};
    g_hangar_x = 0;
    g_target_indicator_image = 0;
  }

  // Runs `scene` (which sets up the tables and then calls random_word once,
  // through the code under test) twice on a fresh machine: the first run
  // learns the timer sample of that call, the second sets the random state so
  // that the call returns `wanted`. The virtual clock makes both runs alike.
  template <class Scene> void run_with_random(DisplayAdapter build, uint16_t wanted, Scene scene) {
    power_on(build);
    g.random_state[1] = g.random_state[2] = 0;
    scene();
    const uint16_t sample = g.random_state[2];
    power_on(build);
    g.random_state[1] = 0;
    g.random_state[2] = uint16_t(wanted - sample);
    scene();
    ASSERT_EQ(g.random_state[2], wanted) << "the scene must draw exactly one random word";
  }

  static int active_count(const auto &table) {
    int n = 0;
    for (const auto &slot : table)
      n += slot.active != 0;
    return n;
  }

  // A shot parked on (x, y), not moving.
  static void place_shot(int16_t x, int16_t y) { g_shots[0] = Shot{1, x, y, 0, 0, 0}; }
};
