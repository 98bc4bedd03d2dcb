/*
 * Checks enemy jets: how init fills the slot table on each display build, how a jet homes on the
 * player's row, how it wraps at the world seam, which hit wins when a shot and the player's jet
 * both touch it, and that only the first count slots move. SetUp clears every slot after init, so
 * each test flies only what it sets up. place always uses slot 0 and draws it there, so the screen
 * matches the slot before the first update.
 */
#include "objects/enemy_jets.h"
#include "objects/objects_test.h"

namespace {

class EnemyJetsTest : public ObjectsTest {
protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    init_enemy_jets();
    g.enable.enemy_jets = 0xFF;
    for (EnemyJet &jet : g_enemy_jets)
      jet.active = 0;
  }
  // Fields in order are x, y, dx, dy 0, image and active. The image follows the direction: dx -3
  // gives image 1, dx 1 gives image 0.
  static EnemyJet &place(int16_t x, int16_t y, int16_t dx = 1) {
    g_enemy_jets[0] = EnemyJet{x, y, dx, 0, uint16_t(dx < 0), kAllOnes};
    draw_enemy_jet(0);
    return g_enemy_jets[0];
  }
};

TEST_F(EnemyJetsTest, FillingTheTableKeepsToTheRowsSpeedsAndCountOfEachRound) {
  struct FillCase {
    DisplayAdapter build;
    bool bonus;
    uint16_t count;
    int16_t lowest_row;
  };
  for (FillCase c : {FillCase{DisplayAdapter::ega_hi, false, 15, 280},
                     FillCase{DisplayAdapter::ega_lo, false, 15, 130},
                     FillCase{DisplayAdapter::cga, true, 60, 130}}) {
    power_on(c.build);
    // Every slot is filled with 7s, so any slot that init leaves alone still reads x 7.
    for (EnemyJet &jet : g_enemy_jets)
      jet = EnemyJet{7, 7, 7, 0, 0, 0};
    // A normal round fills 15 slots and the bonus round fills 60.
    c.bonus ? init_enemy_jets_bonus() : init_enemy_jets();
    EXPECT_EQ(g_enemy_jet_count, c.count);
    for (int slot = 0; slot < kEnemyJetSlots; ++slot) {
      const EnemyJet &jet = g_enemy_jets[slot];
      if (slot >= c.count) {
        EXPECT_EQ(jet.x, 7); // beyond the count nothing is touched
        continue;
      }
      EXPECT_EQ(jet.active, kAllOnes);
      // The lowest row is 280 on ega_hi and 130 on the two lower builds.
      EXPECT_TRUE(jet.y >= 25 && jet.y <= c.lowest_row) << jet.y;
      // The range -15..14 excludes 0, so every jet moves.
      EXPECT_TRUE(jet.dx >= -15 && jet.dx <= 14 && jet.dx != 0) << jet.dx;
      EXPECT_EQ(jet.image, jet.dx < 0 ? 1 : 0);
    }
  }
}

TEST_F(EnemyJetsTest, HomingOnTheScreenByThreeRowsOneFrameLate) {
  struct HomingCase {
    int16_t x, y;
    bool alive;
    int16_t dy;
  };
  // With the player's jet on row 100, rows up to 100 get dy 3 and row 110 gets -3. Rows 101
  // through 109 keep dy 0. A jet at x 1000 or a dead player also gives 0.
  for (HomingCase c :
       {HomingCase{100, 100, true, 3}, HomingCase{100, 50, true, 3}, HomingCase{100, 101, true, 0},
        HomingCase{100, 109, true, 0}, HomingCase{100, 110, true, -3},
        HomingCase{1000, 50, true, 0}, HomingCase{100, 50, false, 0}}) {
    place_jet(250, 100);
    g.player_alive = c.alive ? 1 : 0;
    // The jet starts one column short because the update moves it by dx 1 first, so homing is
    // judged at c.x.
    place(int16_t(c.x - 1), c.y);
    // The first update only picks dy and leaves y as it was.
    update_enemy_jets();
    EXPECT_EQ(g_enemy_jets[0].y, c.y) << c.y;
    EXPECT_EQ(g_enemy_jets[0].dy, c.dy) << c.x << "," << c.y;
    // The second update applies the dy picked one frame earlier.
    update_enemy_jets();
    EXPECT_EQ(g_enemy_jets[0].y, c.y + c.dy) << c.y;
  }
}

TEST_F(EnemyJetsTest, TheWorldSeamSendsTwelve760ToZeroAndBelowZeroTo12760) {
  struct WrapCase {
    int16_t x, dx, scroll, after;
  };
  // The new x is x + dx - scroll. A result of 12760 or more becomes 0, and one below 0 becomes
  // 12760. For example 3 - 5 = -2 becomes 12760, while 5 - 1 - 4 = 0 stays 0.
  for (WrapCase c : {WrapCase{12750, 10, 0, 0}, WrapCase{12746, 14, 0, 0},
                     WrapCase{3, -5, 0, 12760}, WrapCase{5, -1, 4, 0}, WrapCase{500, 3, 1, 502}}) {
    place(c.x, 100, c.dx);
    g.scroll_speed = c.scroll;
    update_enemy_jets();
    EXPECT_EQ(g_enemy_jets[0].x, c.after) << c.x;
  }
}

TEST_F(EnemyJetsTest, AShotCountsBeforeRammingAndRammingPaysNothing) {
  struct HitCase {
    bool shot;
    uint16_t score, player_hit;
  };
  for (HitCase c : {HitCase{true, 75, 0}, HitCase{false, 0, kAllOnes}}) {
    power_on(DisplayAdapter::ega_hi);
    g.enable.enemy_jets = 1;
    // Slot 0 has to lie inside the count, because slots beyond it do not fly.
    g_enemy_jet_count = 15;
    place_jet(100, 100);
    if (c.shot)
      place_shot(110, 102);
    place(99, 100);
    update_enemy_jets();
    EXPECT_EQ(g_enemy_jets[0].active, 0);
    EXPECT_EQ(g.score, c.score);
    EXPECT_EQ(g.player_hit, c.player_hit);
    // A destroyed jet starts one burst of 11 fragments either way.
    EXPECT_EQ(active_debris(), 11);
    // Gone from the screen.
    EXPECT_EQ(count_colour(14, 200, 100, 260, 107), 0);
  }
}

TEST_F(EnemyJetsTest, OnlyTheFirstCountSlotsFly) {
  g_enemy_jet_count = 15;
  // Slot 20 lies past the count of 15, so it keeps x 5000 while slot 0 moves by its dx of 5.
  g_enemy_jets[20] = EnemyJet{5000, 100, 5, 0, 0, kAllOnes};
  place(5000, 100, 5);
  update_enemy_jets();
  EXPECT_EQ(g_enemy_jets[0].x, 5005);
  EXPECT_EQ(g_enemy_jets[20].x, 5000);
}

} // namespace
