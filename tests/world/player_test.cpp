/*
 * Tests the jet's per-frame update, its shots, its fall, the wreck and the smoke, all through the
 * GameTest fixture's global state `g` and the tables g_shots, g_wreck and g_smoke. Each test sets
 * fields on `g`, places the jet, then calls update_player (through frame) or a shot, wreck or
 * smoke updater, and checks the fields or the pixels read back with count_colour or pc::scan_out.
 * power_on picks a display build, which moves the runway and the screen limits. Tests that build a
 * wreck wrap it in start_play_mode and end_play_mode.
 */
#include <vector>

#include "world/game_test.h"
#include "world/keys.h"
#include "world/play_mode.h"

namespace {

class PlayerTest : public GameTest {
protected:
  // The key must be stored before update_player runs, since that is where the frame reads it; the
  // default 0 means no key is held.
  void frame(uint16_t key = 0) {
    g.key_code = key;
    update_player();
  }
  // Counts slots whose active flag is nonzero, whatever its value.
  static int active_shots() {
    int n = 0;
    for (const Shot &shot : g_shots)
      n += shot.active != 0;
    return n;
  }
};

// The Hercules build puts the runway at x 129 instead of 109; the 350-row builds use row 318 and
// the 200-row builds row 168. The explosion and shot 3 are set first so that the reset is seen to
// clear them.
TEST_F(PlayerTest, ResetPlayerPutsTheJetOnTheRunwayForEachBuild) {
  struct ResetCase {
    DisplayAdapter build;
    int16_t x, y;
  };
  for (ResetCase c :
       {ResetCase{DisplayAdapter::ega_hi, 109, 318}, ResetCase{DisplayAdapter::ega_lo, 109, 168},
        ResetCase{DisplayAdapter::hercules, 129, 318}, ResetCase{DisplayAdapter::cga, 109, 168}}) {
    power_on(c.build);
    g.explosion = 1;
    g_shots[3].active = 1;
    reset_player();
    EXPECT_EQ(g.player_x, c.x);
    EXPECT_EQ(g.player_target_x, c.x);
    EXPECT_EQ(g.player_y, c.y);
    EXPECT_EQ(g.player_alive, 1);
    EXPECT_EQ(g.explosion, 0);
    EXPECT_EQ(active_shots(), 0);
  }
  // The jet shows in colour 11 (EGA 640x350 here).
  power_on(DisplayAdapter::ega_hi);
  reset_player();
  // Jet x 109 maps to screen pixel 218, so the box spans the jet's width on the runway row.
  EXPECT_GT(count_colour(11, 218, 318, 218 + 55, 326), 40);
}

// Each Up frame adds -2 to the speed down to -10, so six frames climb 2+4+6+8+10+10 = 40 rows. The
// jet stops at row 20 with speed 0. Eight Down frames reach the +10 cap, and with no key held it
// keeps that speed until it lands on row 318.
TEST_F(PlayerTest, HoldingUpClimbsAtMostTenRowsAFrameAndStopsAtRow20) {
  place_jet(109, 318);
  std::vector<int> speeds;
  for (int i = 0; i < 6; ++i) {
    frame(kKeyUp);
    speeds.push_back(g.player_vertical_speed);
  }
  EXPECT_EQ(speeds, (std::vector<int>{-2, -4, -6, -8, -10, -10}));
  EXPECT_EQ(g.player_y, 318 - 40);
  for (int i = 0; i < 40; ++i)
    frame(kKeyUp);
  EXPECT_EQ(g.player_y, 20);
  EXPECT_EQ(g.player_vertical_speed, 0);

  for (int i = 0; i < 8; ++i)
    frame(kKeyDown);
  EXPECT_EQ(g.player_vertical_speed, 10);
  for (int i = 0; i < 40; ++i)
    frame();
  EXPECT_EQ(g.player_y, 318);
  EXPECT_EQ(g.player_vertical_speed, 0);
}

// The glide from 109 to 199 covers 90 units, which is 18 steps of 5. last_scroll_speed is set
// opposite to scroll_speed so that each case is a real turn, and a negative scroll speed means the
// jet faces left (image 13).
TEST_F(PlayerTest, TurningGlidesFiveUnitsAFrameForEighteenFrames) {
  struct GlideCase {
    DisplayAdapter build;
    int16_t from, to, speed;
  };
  for (GlideCase c : {GlideCase{DisplayAdapter::ega_hi, 109, 199, -5},
                      GlideCase{DisplayAdapter::ega_hi, 199, 109, 5},
                      GlideCase{DisplayAdapter::hercules, 129, 219, -5}}) {
    power_on(c.build);
    place_jet(c.from);
    g.scroll_speed = c.speed;
    g.last_scroll_speed = int16_t(-c.speed);
    std::vector<int> xs;
    for (int i = 0; i < 22; ++i) {
      frame();
      xs.push_back(g.player_x);
    }
    // The first frame sets the target, the second the step, and from the
    // third on the jet moves.
    std::vector<int> expect{c.from, c.from};
    // Steps from target to jet: the 22 entries are two at the start, 18 steps, then two at rest on
    // the target.
    int step = c.to > c.from ? 5 : -5;
    for (int i = 1; i <= 18; ++i)
      expect.push_back(c.from + i * step);
    expect.push_back(c.to);
    expect.push_back(c.to);
    EXPECT_EQ(xs, expect);
    EXPECT_EQ(g.player_image, c.speed < 0 ? 13 : 0);
  }
}

TEST_F(PlayerTest, AtRestTheJetFacesTheLastDirectionAndGearShowsNearTheGround) {
  struct FacingCase {
    int16_t speed, last, y;
    uint16_t image;
    int16_t target;
  };
  // With speed 0 the sign of `last` decides the facing; a nonzero speed overrides it. Right means
  // image 0 and target 109, left means image 13 and target 199. From row 288 down the gear images
  // 26 and 27 replace them, while row 287 still uses image 0.
  const FacingCase cases[] = {
      {0, 5, 150, 0, 109},  {0, -5, 150, 13, 199}, {-5, 5, 150, 13, 199}, {5, -5, 150, 0, 109},
      {0, 5, 288, 26, 109}, {0, -5, 288, 27, 199}, {0, 5, 287, 0, 109},
  };
  for (const FacingCase &c : cases) {
    place_jet(109, c.y);
    g.scroll_speed = c.speed;
    g.last_scroll_speed = c.last;
    frame();
    EXPECT_EQ(g.player_image, c.image) << c.speed << " " << c.last << " " << c.y;
    EXPECT_EQ(g.player_target_x, c.target);
    if (c.speed == 0) {
      EXPECT_EQ(g.player_step_x, 0) << "no glide while standing";
    }
  }
}

TEST_F(PlayerTest, ShotsTakeTheJetsSpeedPlusTenInItsDirection) {
  struct ShotCase {
    int16_t speed, last, dx;
    uint16_t image;
  };
  // dx is the speed plus 10 in the facing direction, for example -5 gives -15. When the speed is
  // 0, the sign of `last` picks the direction, so (0, -5) gives -10. Image 1 marks a leftward
  // shot. Every shot starts 5 right of and 7 below the jet.
  const ShotCase cases[] = {
      {20, 15, 30, 0}, {0, 5, 10, 0}, {-5, 0, -15, 1}, {0, -5, -10, 1}, {5, -5, 15, 0},
  };
  for (const ShotCase &c : cases) {
    clear_shots();
    place_jet(150, 100);
    g.scroll_speed = c.speed;
    g.last_scroll_speed = c.last;
    fire_shot();
    EXPECT_EQ(g_shots[0].active, 1);
    EXPECT_EQ(g_shots[0].x, 155);
    EXPECT_EQ(g_shots[0].y, 107);
    EXPECT_EQ(g_shots[0].dx, c.dx) << c.speed << " " << c.last;
    EXPECT_EQ(g_shots[0].image, c.image);
  }
}

TEST_F(PlayerTest, SpaceFiresUntilEightShotsFly) {
  place_jet(109, 100);
  // Space is 0x3920. Nine presses leave only eight shots, and a further fire_shot changes no slot,
  // so a full table drops the new shot.
  for (int i = 0; i < 9; ++i)
    frame(0x3920);
  EXPECT_EQ(active_shots(), 8);
  Shot before[kShotSlots];
  std::copy(std::begin(g_shots), std::end(g_shots), before);
  fire_shot();
  for (int i = 0; i < kShotSlots; ++i)
    EXPECT_EQ(g_shots[i].x, before[i].x);
}

// With dx 0 only y changes. Updates 1 to 16 keep row 100, the next ones sink one row each up to
// 116, and from index 32 on the shot falls two rows a frame.
TEST_F(PlayerTest, ShotsFlyLevelForSixteenFramesThenSink) {
  g_shots[0] = Shot{1, 100, 100, 0, 0, 0};
  std::vector<int> ys;
  for (int i = 0; i < 34; ++i) {
    update_shots();
    ys.push_back(g_shots[0].y);
  }
  EXPECT_EQ(ys[15], 100);
  EXPECT_EQ(ys[16], 101);
  EXPECT_EQ(ys[31], 116);
  EXPECT_EQ(ys[32], 118);
  EXPECT_EQ(ys[33], 120);
}

TEST_F(PlayerTest, ShotsLeaveAtX311OrRow327) {
  struct LeaveCase {
    DisplayAdapter build;
    int16_t x, y, dx, scroll;
    bool stays;
  };
  // The new x is x + dx - scroll, so 5 + 10 - 15 = 0 still stays, while 5 - 10 = -5 leaves. The
  // right limit is 311 in EGA and 351 in Hercules. The bottom limit is row 327 at 350 lines and
  // row 177 in ega_lo.
  const LeaveCase cases[] = {
      {DisplayAdapter::ega_hi, 300, 100, 10, 0, true},    // 310
      {DisplayAdapter::ega_hi, 301, 100, 10, 0, false},   // 311
      {DisplayAdapter::hercules, 341, 100, 10, 0, false}, // 351
      {DisplayAdapter::hercules, 340, 100, 10, 0, true},
      {DisplayAdapter::ega_hi, 5, 100, -10, 0, false}, // below 0
      {DisplayAdapter::ega_hi, 5, 100, 10, 15, true},  // 0
      {DisplayAdapter::ega_hi, 100, 327, 0, 0, false},
      {DisplayAdapter::ega_hi, 100, 326, 0, 0, true},
      {DisplayAdapter::ega_lo, 100, 177, 0, 0, false},
      {DisplayAdapter::ega_lo, 100, 176, 0, 0, true},
  };
  for (const LeaveCase &c : cases) {
    power_on(c.build);
    g.scroll_speed = c.scroll;
    g_shots[0] = Shot{1, c.x, c.y, c.dx, 0, 0};
    // The shot is drawn first so that the scan below can prove a leaving shot was erased; pixel 0
    // serves as the background colour.
    draw_shot(0);
    update_shots();
    EXPECT_EQ(g_shots[0].active != 0, c.stays) << c.x << "," << c.y;
    pc::Picture picture = pc::scan_out();
    bool drawn = false;
    for (uint32_t pixel : picture.pixels)
      drawn |= pixel != picture.pixels[0];
    EXPECT_EQ(drawn, c.stays) << "a shot that left is erased";
  }
}

TEST_F(PlayerTest, AJetHitWhileClimbingRisesFirstThenFallsRollingToTheGround) {
  place_jet(109, 30);
  draw_jet();
  g.player_vertical_speed = -10;
  g.scroll_speed = 10;
  g.player_hit = kAllOnes;
  std::vector<int> ys;
  std::vector<int> images;
  // The loop ends on the impact frame, which sets explosion; the cap of 200 keeps a broken fall
  // from hanging the test. Each frame adds speed/4, rounded down, to y, and then adds 1 to the
  // speed.
  for (int i = 0; i < 200 && g.explosion == 0; ++i) {
    frame(kKeyDown); // the keys do nothing while falling
    ys.push_back(g.player_y);
    images.push_back(g.player_image);
    if (i == 0) {
      EXPECT_EQ(g.player_alive, 0);
      EXPECT_EQ(g.fall_started, kAllOnes);
      EXPECT_EQ(g.player_vertical_speed, -39);
    }
  }
  ASSERT_GE(ys.size(), 4u);
  EXPECT_EQ(ys[0], 20);  // -40 / 4
  EXPECT_EQ(ys[1], 10);  // -39 / 4 rounds down to -10
  EXPECT_EQ(ys[2], 0);   // -38
  EXPECT_EQ(ys[3], -10); // -37, above the play area
  EXPECT_EQ(g.explosion, 1);
  EXPECT_EQ(g.player_y, 318);
  EXPECT_EQ(g.scroll_speed, 0);
  EXPECT_EQ(g.player_hit, 0);
  EXPECT_EQ(g.player_x, 109);
  // Rolling 1, 2, ... 12, 0, 1 ...; the impact frame does not roll.
  for (size_t i = 0; i + 1 < images.size(); ++i)
    EXPECT_EQ(images[i], (i + 1) % 13);
  EXPECT_EQ(count_colour(11, 0, 20, 639, 349), 0) << "the jet stays erased";
  // Smoke is spawned during the fall.
  EXPECT_GT(g_smoke[0].active, 0u);
}

TEST_F(PlayerTest, ALeftFacingJetRollsThroughItsOwnImages) {
  place_jet(199, 100);
  g.player_image = 23;
  g.player_hit = kAllOnes;
  std::vector<int> images;
  for (int i = 0; i < 4; ++i) {
    frame();
    images.push_back(g.player_image);
  }
  // Left-facing roll images run 13 to 25 and wrap back to 13.
  EXPECT_EQ(images, (std::vector<int>{24, 25, 13, 14}));
}

TEST_F(PlayerTest, GearComesUpWhenTheFallStarts) {
  place_jet(109, 300);
  g.player_image = 27;
  g.player_hit = kAllOnes;
  frame();
  // Image 27, the gear facing left, gives way to 14, the next left-facing roll image.
  EXPECT_EQ(g.player_image, 14);
}

TEST_F(PlayerTest, TheWreckLastsNinetyFramesThenSignalsTheEndOfLife) {
  start_play_mode();
  place_jet(109, 318);
  g.player_alive = 0;
  g.explosion = 1;
  g.scroll_speed = 0;
  int frames = 0;
  // End of life arrives as kEndOfLife in g.key_code. The cap of 200 frames stops the loop if it
  // never comes.
  while (g.key_code != kEndOfLife && frames < 200) {
    frame();
    ++frames;
    if (frames == 1) {
      EXPECT_EQ(g.explosion_started, kAllOnes);
      EXPECT_EQ(g.explosion_countdown, 89);
    }
  }
  EXPECT_EQ(frames, 90);
  // After 90 frames every piece lies still on row 326.
  for (const WreckPiece &piece : g_wreck) {
    EXPECT_EQ(piece.y, 326);
    EXPECT_EQ(piece.dx, 0);
    EXPECT_LE(piece.image, 3u);
  }
  EXPECT_EQ(g.player_alive, 0);
  end_play_mode();
}

TEST_F(PlayerTest, WreckPiecesStartFromTheJet) {
  start_play_mode();
  place_jet(109, 318);
  g.player_alive = 0;
  g.explosion = 1;
  uint32_t ticks = pc::ticks();
  update_wreck();
  EXPECT_GT(pc::ticks(), ticks) << "the burst holds for a tick";
  // Each piece has made its first step from (118, 323).
  for (const WreckPiece &piece : g_wreck) {
    EXPECT_GE(piece.dx, -20);
    EXPECT_LE(piece.dx, 20);
    int dy = piece.dy - 1;
    EXPECT_GE(dy, -40);
    EXPECT_LE(dy, -1);
    EXPECT_EQ(piece.x, 118 + (piece.dx >> 1));
    EXPECT_EQ(piece.y, 323 + (dy >> 2));
  }
  end_play_mode();
}

TEST_F(PlayerTest, SmokePuffsDriftWithTheWorldAndFade) {
  g.scroll_speed = 4;
  for (int i = 0; i < 12; ++i)
    spawn_smoke(int16_t(100 + i), 50);
  int active = 0;
  for (const SmokePuff &puff : g_smoke) {
    active += puff.active != 0;
    EXPECT_GE(puff.life, 1u);
    EXPECT_LE(puff.life, 32u);
  }
  EXPECT_EQ(active, kSmokeSlots) << "a full table drops the rest";
  uint16_t life = g_smoke[0].life;
  update_smoke();
  if (life > 1) {
    // Drift is -scroll_speed per update: 100 - 4 = 96.
    EXPECT_EQ(g_smoke[0].x, 96);
    EXPECT_EQ(g_smoke[0].life, life - 1);
  } else {
    EXPECT_EQ(g_smoke[0].active, 0);
  }
  // 33 updates in all outlast the longest life of 32, and no colour-15 smoke pixel may stay on the
  // screen.
  for (int i = 0; i < 32; ++i)
    update_smoke();
  for (const SmokePuff &puff : g_smoke)
    EXPECT_EQ(puff.active, 0);
  EXPECT_EQ(count_colour(15, 0, 0, 639, 349), 0);
}

} // namespace
