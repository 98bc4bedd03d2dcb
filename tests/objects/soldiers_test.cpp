/*
 * Checks the soldiers' walking, jumping and hits, and their share in stepping tank shells. The
 * fixture's start runs the tank and soldier inits, enables soldiers and then clears every tank and
 * soldier slot, so each test fills slot 0 by hand with place. Tests that change the display
 * profile call power_on again before start.
 */
#include "objects/objects_test.h"
#include "objects/soldiers.h"
#include "objects/tanks.h"

namespace {

class SoldiersTest : public ObjectsTest {
protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    start();
  }
  void start() {
    init_tanks();
    init_soldiers();
    g.enable.soldiers = 0xFF;
    for (Tank &t : g_tanks)
      t.active = 0;
    for (Soldier &s : g_soldiers)
      s.active = 0;
  }
  static Soldier &place(Soldier s) {
    g_soldiers[0] = s;
    return g_soldiers[0];
  }
};

TEST_F(SoldiersTest, InitWalksEveryoneOnTheGroundInTheirOwnDirection) {
  struct ProfileCase {
    DisplayAdapter build;
    int16_t ground;
  };
  // Ground rows are 319 for EGA high and 169 for CGA; right walkers use images 0..9 and left
  // walkers 10..19.
  for (ProfileCase c :
       {ProfileCase{DisplayAdapter::ega_hi, 319}, ProfileCase{DisplayAdapter::cga, 169}}) {
    power_on(c.build);
    init_soldiers();
    for (const Soldier &s : g_soldiers) {
      EXPECT_EQ(s.active, kAllOnes);
      EXPECT_EQ(s.y, c.ground);
      EXPECT_EQ(s.airborne, 0);
      EXPECT_EQ(s.vy, 0);
      if (s.dx == 1) {
        EXPECT_LE(s.anim, 9);
      } else {
        EXPECT_TRUE(s.dx == -1 && s.anim >= 10 && s.anim <= 19) << s.dx << "," << s.anim;
      }
    }
  }
}

TEST_F(SoldiersTest, AJumpPeaksAtEachProfilesHeightAndLandsWalking) {
  struct JumpCase {
    DisplayAdapter build;
    int16_t ground, vy, peak;
    int dx;
    uint16_t anim, landed_anim;
  };
  for (JumpCase c : {JumpCase{DisplayAdapter::ega_hi, 319, -30, 79, 1, 20, 0},
                     JumpCase{DisplayAdapter::ega_lo, 169, -20, 59, -1, 22, 10}}) {
    power_on(c.build);
    start();
    // The soldier starts airborne moving up; the loop stops on landing or after 200 frames so a
    // soldier that never lands cannot hang the test.
    Soldier &s = place(Soldier{5000, c.ground, int16_t(c.dx), c.vy, kAllOnes, c.anim, kAllOnes});
    int frames = 0, rising = 0, peak = c.ground;
    while (s.airborne && frames < 200) {
      int before = s.y;
      update_soldiers();
      ++frames;
      if (s.airborne) {
        // Counts the frames spent climbing, which must equal -vy, 30 in the first case.
        rising += s.y < before;
        peak = std::min<int>(peak, s.y);
      }
    }
    EXPECT_EQ(peak, c.peak);
    EXPECT_EQ(rising, -c.vy);
    EXPECT_EQ(s.y, c.ground);
    // Unless it leapt again at once, it took a walking step from the airborne image.
    if (!s.airborne) {
      // Airborne image 20 lands on 0 when walking right, and 22 lands on 10 when walking left.
      EXPECT_EQ(s.anim, c.landed_anim);
    }
  }
}

TEST_F(SoldiersTest, WalkingStepsRunThroughFiveImagesEachWay) {
  struct WalkCase {
    int16_t dx;
    uint16_t anim, after;
  };
  for (WalkCase c :
       {WalkCase{1, 3, 4}, WalkCase{1, 9, 0}, WalkCase{-1, 12, 13}, WalkCase{-1, 19, 10}}) {
    start();
    Soldier &s = place(Soldier{5000, 319, c.dx, 0, kAllOnes, c.anim, 0});
    update_soldiers();
    EXPECT_EQ(s.x, 5000 + c.dx);
    if (!s.airborne) { // a leap in this frame shows the airborne image instead
      EXPECT_EQ(s.anim, c.after);
    }
  }
}

TEST_F(SoldiersTest, TankShellsStepTwiceAFrameWhenTanksAndSoldiersBothRun) {
  struct ShellCase {
    bool tanks, soldiers;
    int16_t moved;
  };
  for (ShellCase c :
       {ShellCase{true, true, 20}, ShellCase{false, true, 10}, ShellCase{true, false, 10}}) {
    start();
    g.enable.tanks = c.tanks ? 1 : 0;
    g.enable.soldiers = c.soldiers ? 1 : 0;
    // A shell at 5000 with dx 10: update_tanks steps it once, and update_soldiers steps it again
    // only while both kinds are enabled, giving 20 rather than 10.
    fire_tank_shell(5000, 200, 10);
    update_tanks();
    update_soldiers();
    EXPECT_EQ(g_tank_shells[0].x, 5000 + c.moved);
  }
}

TEST_F(SoldiersTest, ShotPays50AndRammingKillsTheSoldierWithoutPoints) {
  struct HitCase {
    bool shot;
    uint16_t score, player_hit;
  };
  // The jet at (100, 310) overlaps the soldier in both cases; with a shot as well the shot wins,
  // pays 50 and spares the jet, and either way the soldier bursts into 11 fragments.
  for (HitCase c : {HitCase{true, 50, 0}, HitCase{false, 0, kAllOnes}}) {
    power_on(DisplayAdapter::ega_hi);
    start();
    place_jet(100, 310);
    if (c.shot)
      place_shot(102, 320);
    place(Soldier{100, 319, 1, 0, kAllOnes, 0, 0});
    g.scroll_speed = 1;
    update_soldiers();
    EXPECT_EQ(g_soldiers[0].active, 0);
    EXPECT_EQ(g.score, c.score);
    EXPECT_EQ(g.player_hit, c.player_hit);
    EXPECT_EQ(active_debris(), 11);
  }
}

} // namespace
