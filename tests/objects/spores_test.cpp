/*
 * Checks the spores: they home up or down on the jet, turn their image back and forth, drift only
 * with the scroll, and are destroyed by a shot or by touching the jet. The fixture runs
 * init_spores and enables them; each test spawns into the table with spawn_spore and steps it with
 * update_spores.
 */
#include <vector>

#include "objects/objects_test.h"
#include "objects/spores.h"

namespace {

class SporesTest : public ObjectsTest {
protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    init_spores();
    g.enable.spores = 0xFF;
  }
};

TEST_F(SporesTest, HomingSettlesInTheBandBelowThePlayersTopRow) {
  struct HomingCase {
    int16_t x, y;
    bool alive;
    int16_t dy;
  };
  // With the jet's top row at 100, a spore above it sinks with dy 3, one in rows 101..109 holds
  // still and one from 110 down climbs with dy -3; at x 400, or with the player dead, it does not
  // home.
  for (HomingCase c : {HomingCase{100, 100, true, 3}, HomingCase{100, 60, true, 3},
                       HomingCase{100, 101, true, 0}, HomingCase{100, 109, true, 0},
                       HomingCase{100, 110, true, -3}, HomingCase{100, 200, true, -3},
                       HomingCase{400, 60, true, 0}, HomingCase{100, 60, false, 0}}) {
    init_spores();
    place_jet(200, 100);
    g.player_alive = c.alive ? 1 : 0;
    spawn_spore(c.x, c.y);
    update_spores();
    EXPECT_EQ(g_spores[0].y, c.y) << c.y; // the speed applies from the next step
    EXPECT_EQ(g_spores[0].dy, c.dy) << c.x << "," << c.y;
    update_spores();
    EXPECT_EQ(g_spores[0].y, c.y + c.dy) << c.y;
  }
}

TEST_F(SporesTest, ImagesTurnBackAndForthShowingEachEndTwice) {
  spawn_spore(6000, 100);
  std::vector<int> images;
  for (int frame = 0; frame < 10; ++frame) {
    update_spores();
    images.push_back(g_spores[0].image);
  }
  // The end images 3 and 0 each show for two frames before the direction turns.
  EXPECT_EQ(images, (std::vector<int>{1, 2, 3, 3, 2, 1, 0, 0, 1, 2}));
}

TEST_F(SporesTest, DriftsWithTheScrollOnlyAndWrapsByLength) {
  spawn_spore(2, 100);
  g.scroll_speed = 5;
  update_spores();
  // 2 - 5 = -3 wraps to 12757, then 12757 + 10 = 12767 wraps to 7.
  EXPECT_EQ(g_spores[0].x, 12757);
  g.scroll_speed = -10;
  update_spores();
  EXPECT_EQ(g_spores[0].x, 7);
  EXPECT_EQ(g_spores[0].dx, 0);
}

TEST_F(SporesTest, AReusedSlotStartsWithItsPreviousSporesClimb) {
  place_jet(100, 200);
  g_spores[0].dy = -3; // left by a spore that was climbing
  spawn_spore(100, 150);
  update_spores();
  // The first step still uses the leftover dy -3, 150 - 3 = 147, before the new dy is chosen.
  EXPECT_EQ(g_spores[0].y, 147);
  EXPECT_EQ(g_spores[0].dy, 3); // the jet is below: from now on it sinks
}

TEST_F(SporesTest, FiftyFirstSporeIsDropped) {
  for (int i = 0; i < 51; ++i)
    spawn_spore(int16_t(1000 + i), 100);
  int active = 0;
  for (const Spore &s : g_spores)
    active += s.active != 0;
  EXPECT_EQ(active, 50);
  // Spawns fill the slots in order, so slot 49 holds the fiftieth spore at 1049 and the one at
  // 1050 finds no free slot.
  EXPECT_EQ(g_spores[49].x, 1049);
}

TEST_F(SporesTest, ShotWhileTouchingTheJetPaysAndStillBringsTheJetDown) {
  struct HitCase {
    bool shot, touching;
    uint16_t score, player_hit;
    int debris;
  };
  for (HitCase c : {HitCase{true, false, 50, 0, 11}, HitCase{false, true, 0, kAllOnes, 11},
                    HitCase{true, true, 50, kAllOnes, 22}}) {
    power_on(DisplayAdapter::ega_hi);
    init_spores();
    g.enable.spores = 1;
    place_jet(c.touching ? 95 : 200, c.touching ? 95 : 40);
    if (c.shot)
      place_shot(100, 100);
    spawn_spore(100, 98);
    update_spores();
    EXPECT_EQ(g_spores[0].active, 0);
    EXPECT_EQ(g.score, c.score);
    EXPECT_EQ(g.player_hit, c.player_hit);
    EXPECT_EQ(active_debris(), c.debris);
    // Erased exactly once: nothing of the spore is left on the screen.
    EXPECT_EQ(count_colour(15, 200, 98, 215, 105), 0);
  }
}

} // namespace
