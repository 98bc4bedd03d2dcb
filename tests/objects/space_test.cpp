/*
 * Checks the space scene: stars scroll over a field one screen wide, asteroids and saucers wrap
 * over the world length, and both test the jet and the shots in the same update. only_asteroid and
 * only_saucer clear every slot of their table and fill slot 0, so no other slot can touch the jet,
 * a shot or the debris count.
 */
#include <vector>

#include "objects/objects_test.h"
#include "objects/space.h"

namespace {

class SpaceTest : public ObjectsTest {
protected:
  static void only_asteroid(Asteroid rock) {
    for (Asteroid &a : g_asteroids)
      a.active = 0;
    g_asteroids[0] = rock;
  }
  static void only_saucer(Saucer saucer) {
    for (Saucer &s : g_saucers)
      s.active = 0;
    g_saucers[0] = saucer;
  }
};

TEST_F(SpaceTest, StarsWrapOverAFieldOneScreenWide) {
  struct StarCase {
    DisplayAdapter build;
    int16_t x, scroll, after;
  };
  // Stars wrap by the profile's field width: on EGA high 2 - 5 = -3 becomes 316 and 317 + 5 = 322
  // becomes 3; Hercules wraps the same way over 359.
  for (StarCase c :
       {StarCase{DisplayAdapter::ega_hi, 2, 5, 316}, StarCase{DisplayAdapter::hercules, 2, 5, 356},
        StarCase{DisplayAdapter::ega_hi, 317, -5, 3},
        StarCase{DisplayAdapter::hercules, 357, -5, 3},
        StarCase{DisplayAdapter::ega_hi, 100, 0, 100}}) {
    power_on(c.build);
    init_stars();
    for (Star &s : g_stars)
      s = Star{-50, 100}; // out of the drawing limits
    g_stars[0] = Star{c.x, 60};
    g.scroll_speed = c.scroll;
    update_stars();
    EXPECT_EQ(g_stars[0].x, c.after) << c.x;
  }
}

TEST_F(SpaceTest, InitialPlacesKeepToEachProfilesLimits) {
  struct LimitCase {
    DisplayAdapter build;
    int16_t star_x, star_y, asteroid_y, saucer_y;
  };
  // Hercules widens only the star field; CGA lowers every lower limit by 150 rows.
  for (LimitCase c : {LimitCase{DisplayAdapter::ega_hi, 319, 330, 321, 322},
                      LimitCase{DisplayAdapter::hercules, 359, 330, 321, 322},
                      LimitCase{DisplayAdapter::cga, 319, 180, 171, 172}}) {
    power_on(c.build);
    init_stars();
    init_asteroids();
    init_saucers();
    for (const Star &s : g_stars) {
      EXPECT_TRUE(s.x >= 0 && s.x <= c.star_x) << s.x;
      EXPECT_TRUE(s.y >= 20 && s.y <= c.star_y) << s.y;
    }
    for (const Asteroid &a : g_asteroids) {
      EXPECT_EQ(a.active, kAllOnes);
      EXPECT_TRUE(a.y >= 20 && a.y <= c.asteroid_y) << a.y;
      EXPECT_TRUE(a.dx >= -5 && a.dx <= 5) << a.dx;
      EXPECT_LE(a.variant, 3);
    }
    for (const Saucer &s : g_saucers) {
      EXPECT_EQ(s.active, kAllOnes);
      EXPECT_TRUE(s.y >= 20 && s.y <= c.saucer_y) << s.y;
      EXPECT_TRUE(s.dx >= -18 && s.dx <= 18) << s.dx;
      EXPECT_LE(s.anim, 4);
    }
  }
}

TEST_F(SpaceTest, AsteroidsWrapByLength) {
  struct WrapCase {
    int16_t x, dx, scroll, after;
  };
  // 2 - 5 = -3 wraps to 12757, 12758 + 2 = 12760 wraps to 0, and 12755 + 5 + 3 = 12763 wraps to 3,
  // the scroll being subtracted.
  for (WrapCase c :
       {WrapCase{2, -5, 0, 12757}, WrapCase{12758, 2, 0, 0}, WrapCase{12755, 5, -3, 3}}) {
    only_asteroid(Asteroid{kAllOnes, c.x, 100, c.dx, 0});
    g.scroll_speed = c.scroll;
    update_asteroids();
    EXPECT_EQ(g_asteroids[0].x, c.after) << c.x;
  }
}

TEST_F(SpaceTest, AsteroidsAndSaucersTestTheJetEvenInTheStepTheyAreShot) {
  struct HitCase {
    bool saucer, shot;
    uint16_t score, player_hit, active;
    int debris;
  };
  for (HitCase c :
       {HitCase{false, true, 50, kAllOnes, 0, 11}, HitCase{false, false, 0, kAllOnes, kAllOnes, 0},
        HitCase{true, true, 200, kAllOnes, 0, 22},
        HitCase{true, false, 0, kAllOnes, kAllOnes, 11}}) {
    power_on(DisplayAdapter::ega_hi);
    g.enable.saucers = 1;
    place_jet(100, 100);
    if (c.shot)
      place_shot(105, 102);
    only_asteroid(Asteroid{c.saucer ? uint16_t(0) : kAllOnes, 100, 100, 0, 1});
    only_saucer(Saucer{100, 100, 0, c.saucer ? kAllOnes : uint16_t(0), 0});
    update_asteroids();
    update_saucers();
    EXPECT_EQ(g.score, c.score);
    EXPECT_EQ(g.player_hit, c.player_hit);
    EXPECT_EQ(c.saucer ? g_saucers[0].active : g_asteroids[0].active, c.active);
    EXPECT_EQ(active_debris(), c.debris);
  }
}

TEST_F(SpaceTest, ShotSaucerBurstsSixToTheRightThenAgainAtItsPlaceWhenItRammed) {
  g.enable.saucers = 1;
  place_jet(100, 100);
  place_shot(105, 102);
  only_saucer(Saucer{100, 100, 0, kAllOnes, 0});
  update_saucers();
  // Fragments 0..10 come from the shot burst at 100 + 6, and fragment 11 starts the second burst
  // at the saucer's own x.
  EXPECT_EQ(g_debris[0].x, 106);
  EXPECT_EQ(g_debris[11].x, 100);
}

TEST_F(SpaceTest, SaucersRunTheirLightThroughFiveImagesAndRestWhileDisabled) {
  g.enable.saucers = 1;
  only_saucer(Saucer{5000, 100, 3, kAllOnes, 7});
  std::vector<int> anims;
  // Image 7 steps to 8 and 9, then wraps to 0; x moves by dx 3 each frame, 5000 + 15.
  for (int frame = 0; frame < 5; ++frame) {
    update_saucers();
    anims.push_back(g_saucers[0].anim);
  }
  EXPECT_EQ(anims, (std::vector<int>{8, 9, 0, 1, 2}));
  EXPECT_EQ(g_saucers[0].x, 5015);
  // While disabled, update_saucers neither moves the saucer nor advances its image.
  g.enable.saucers = 0;
  update_saucers();
  EXPECT_EQ(g_saucers[0].x, 5015);
  EXPECT_EQ(g_saucers[0].anim, 2);
}

} // namespace
