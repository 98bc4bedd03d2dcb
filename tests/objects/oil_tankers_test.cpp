/*
 * Checks the oil tankers: init places four tank-and-derrick pairs, update moves both parts with
 * the scroll and wraps them over the length, and shots wear the tank down before the derrick can
 * fall. Each test starts from the fixture's SetUp, which runs init and enables the kind, and most
 * rebuild slot 0 with place so only it can be seen, hit or drawn.
 */
#include "objects/objects_test.h"
#include "objects/oil_tankers.h"

namespace {

class OilTankersTest : public ObjectsTest {
protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    init_oil_tankers();
    g.enable.oil_tankers = 0xFF;
  }
  // Slot 0 standing at `x` with its derrick 24 to the right; the others far away.
  static void place(int16_t x) {
    // Every slot is first parked at 6000 with its derrick at 6024, so only slot 0 can come near a
    // shot, the jet or the screen.
    for (OilTanker &t : g_oil_tankers)
      t = OilTanker{6000, kAllOnes, 4, 6024, kAllOnes};
    g_oil_tankers[0].tank_x = x;
    // The derrick goes through length_wrap as well, so a tank near the end has its derrick near
    // the start; both are drawn so later erases have something to remove.
    g_oil_tankers[0].derrick_x = length_wrap(x + 24);
    draw_oil_tank(0);
    draw_derrick(0);
  }
};

TEST_F(OilTankersTest, InitPlacesFourTanksOfFourHitsWithTheirDerricks24Right) {
  for (const OilTanker &t : g_oil_tankers) {
    EXPECT_GE(t.tank_x, 638);
    EXPECT_LE(t.tank_x, 12122);
    EXPECT_EQ(t.derrick_x, t.tank_x + 24);
    EXPECT_EQ(t.hits_left, 4);
    EXPECT_EQ(t.tank_active, kAllOnes);
    EXPECT_EQ(t.derrick_active, kAllOnes);
  }
}

TEST_F(OilTankersTest, LengthWrapKeepsTankAndDerrick24Apart) {
  struct WrapCase {
    int16_t tank, scroll, tank_after, derrick_after;
  };
  // Worked cases: 5 - 8 = -3 wraps to 12757 while the derrick, 29 - 8 = 21, does not wrap; 12740 +
  // 20 = 12760 wraps to 0 while the derrick, wrapped at placing from 12764 to 4, reaches 24.
  for (WrapCase c : {WrapCase{5, 8, 12757, 21}, WrapCase{12740, -20, 0, 24},
                     WrapCase{12750, -5, 12755, 19}, WrapCase{100, 3, 97, 121}}) {
    place(c.tank);
    g.scroll_speed = c.scroll;
    update_oil_tankers();
    EXPECT_EQ(g_oil_tankers[0].tank_x, c.tank_after) << c.tank;
    EXPECT_EQ(g_oil_tankers[0].derrick_x, c.derrick_after) << c.tank;
  }
}

TEST_F(OilTankersTest, FourthHitDestroysTheTankFor200AndTheDerrickFallsToOneFor50) {
  place(100);
  for (int hit = 1; hit <= 4; ++hit) {
    // A new shot each round at (105, 310), inside the tank at 100.
    place_shot(105, 310);
    update_oil_tankers();
    EXPECT_EQ(g_oil_tankers[0].hits_left, 4 - hit);
    EXPECT_EQ(g.score, hit < 4 ? 0 : 200);
    EXPECT_EQ(active_blasts(), hit < 4 ? 0 : 1);
  }
  EXPECT_EQ(g_oil_tankers[0].tank_active, 0);
  EXPECT_EQ(g_oil_tankers[0].derrick_active, kAllOnes);

  // With the tank gone, a shot at 128 lands on the derrick at 124; it adds 50 for 250 in all and a
  // second ground blast, but no debris.
  place_shot(128, 310);
  update_oil_tankers();
  EXPECT_EQ(g_oil_tankers[0].derrick_active, 0);
  EXPECT_EQ(g.score, 250);
  EXPECT_EQ(active_blasts(), 2);
  EXPECT_EQ(active_debris(), 0);
}

TEST_F(OilTankersTest, WithoutScrollNothingIsRedrawnButHitsCountAndTheJetIsHitAsTheTankFalls) {
  place(100);
  g_oil_tankers[0].hits_left = 1;
  place_jet(110, 300);
  place_shot(105, 310);
  update_oil_tankers();
  EXPECT_EQ(g_oil_tankers[0].tank_active, 0);
  EXPECT_EQ(g.player_hit, kAllOnes);
  // The fallen tank is erased; the derrick stands unmoved.
  EXPECT_EQ(g_oil_tankers[0].derrick_x, 124);
  // Screen x is twice the world x: the tank at 100 covers columns 200..247 and the derrick at 124
  // starts at column 248.
  EXPECT_EQ(count_colour(6, 200, 306, 247, 329), 0);
  EXPECT_GT(count_colour(6, 248, 306, 279, 329), 100);
}

TEST_F(OilTankersTest, BothPartsStandOnTheGroundLineWithinTheirLimits) {
  struct DrawCase {
    DisplayAdapter build;
    int16_t tank_x;
    int top;
    bool drawn;
  };
  for (DrawCase c : {DrawCase{DisplayAdapter::ega_hi, 101, 306, true},
                     DrawCase{DisplayAdapter::ega_lo, 101, 156, true},
                     DrawCase{DisplayAdapter::ega_hi, 296, 306, false}}) {
    power_on(c.build);
    // Placed one to the right and scrolled by 1, the tank ends at tank_x; at 296 it would start at
    // column 592 and is expected not to be drawn at all.
    place(int16_t(c.tank_x + 1));
    g.enable.oil_tankers = 1;
    g.scroll_speed = 1;
    update_oil_tankers();
    int left = c.tank_x * 2;
    EXPECT_EQ(count_colour(6, left, c.top, left + 47, c.top + 23) > 100, c.drawn) << c.tank_x;
    EXPECT_EQ(count_colour(6, 0, c.top - 1, 639, c.top - 1), 0);
    // The pipe runs on across the joint into the derrick.
    if (c.drawn) {
      EXPECT_EQ(count_colour(6, left + 44, c.top + 19, left + 51, c.top + 20), 16);
    }
  }
}

} // namespace
