// Missions, briefings, bonus rounds and game over, driven in-process: the
// fake host answers every wait for a key and lets a test act at every tick.
#include <cstring>
#include <functional>
#include <vector>

#include "display/text.h"
#include "objects/home_base.h"
#include "pc/pc.h"
#include "play/missions.h"
#include "play/play.h"
#include "world/game_test.h"
#include "world/mission_targets.h"
#include "world/play_mode.h"
#include "world/score.h"
#include "world/screens.h"

namespace {

constexpr uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kSpace = 0x3920;

class Missions : public GameTest {
protected:
  std::vector<Screen> screens;        // every screen seen, in order
  std::vector<pc::Picture> key_waits; // the picture at each wait for a key
  std::function<void()> at_tick;      // acts before each tick
  std::function<uint16_t()> key_for_wait = [] { return kEnter; };
  uint32_t tick_limit = 60000;

  void note_screen() {
    if (screens.empty() || screens.back() != g_screen)
      screens.push_back(g_screen);
  }
  void SetUp() override {
    GameTest::SetUp();
    g_screen = Screen::pre_game;
    host.on_tick = [this](uint32_t tick) {
      note_screen();
      if (tick > tick_limit)
        throw pc::PowerOff{1};
      if (at_tick)
        at_tick();
    };
    host.on_key_wait = [this] {
      note_screen();
      key_waits.push_back(pc::scan_out());
      pc::key_arrive(key_for_wait());
    };
  }

  // The play item of the menu, with a key waiting for the pre-game screen.
  // True when the frame loop returned.
  bool play() {
    pc::key_arrive(kSpace);
    try {
      start_play_mode();
      pre_game_screen();
      new_game();
      frame_loop();
      end_play_mode();
      return true;
    } catch (const pc::PowerOff &) {
      return false;
    }
  }

  bool saw(Screen screen) const {
    for (Screen s : screens)
      if (s == screen)
        return true;
    return false;
  }

  // The message line, rows 345..349.
  static int message_pixels(int index) { return count_colour(index, 0, 345, 639, 349); }
};

TEST_F(Missions, CountMissionTarget) {
  struct Case {
    uint16_t mission, targets, jets;
    uint16_t mission_after, targets_after, jets_after;
    bool complete;
  } cases[] = {
      {1, 3, 5, 1, 2, 5, false}, // one of three
      {2, 1, 4, 3, 0, 4, true},  // the last one
      {3, 0, 4, 3, 0, 4, false}, // beyond the count: nothing
      {4, 1, 2, 1, 0, 3, true},  // the cycle closes: a jet more
  };
  for (const Case &c : cases) {
    g.mission = c.mission;
    g.targets_left = c.targets;
    g.jets = uint8_t(c.jets);
    g.briefing_due = 0;
    count_mission_target();
    EXPECT_EQ(g.mission, c.mission_after) << c.mission;
    EXPECT_EQ(g.targets_left, c.targets_after) << c.mission;
    EXPECT_EQ(g.jets, c.jets_after) << c.mission;
    EXPECT_EQ(g.briefing_due, c.complete ? kAllOnes : 0) << c.mission;
  }
}

TEST_F(Missions, ReturnToBaseMessageBlinksUntilTheJetLands) {
  place_jet(109, 150); // in the air, far from the runway
  g.enable.target_indicator = 0xFF;
  g.runway_x = 5000;
  g.briefing_due = kAllOnes;
  g.restart = 0;

  // Drawn only when the phase differs from the one last drawn.
  g.blink_phase = kAllOnes;
  mission_controller();
  EXPECT_GT(message_pixels(15), 100);
  EXPECT_EQ(message_pixels(12), 0);
  EXPECT_EQ(g_target_indicator_image, 0); // the runway lies to the right
  clear_message_line();
  mission_controller();
  EXPECT_EQ(message_pixels(15), 0);
  g.blink_phase = 0;
  mission_controller();
  EXPECT_GT(message_pixels(12), 100);
  EXPECT_EQ(message_pixels(15), 0);
  EXPECT_EQ(g.briefing_due, kAllOnes);

  // Rolling over the runway on its lowest row at speed 5 is no landing.
  g.runway_x = 100;
  g.player_x = 109;
  g.player_y = 318;
  g.scroll_speed = 5;
  mission_controller();
  EXPECT_EQ(host.key_waits, 0);
  EXPECT_EQ(g.briefing_due, kAllOnes);

  // While restart_at_base runs the controller the message stays off.
  clear_message_line();
  g.scroll_speed = 0;
  g.restart = kAllOnes;
  g.blink_phase = kAllOnes;
  g.mission = 2;
  g.targets_left = 0;
  mission_controller();
  EXPECT_EQ(host.key_waits, 1);
  EXPECT_EQ(count_in(key_waits[0], 15, 0, 345, 639, 349), 0);
  EXPECT_EQ(g.briefing_due, 0);
  EXPECT_EQ(g.restart, 0);
  EXPECT_EQ(g.targets_left, 3);
  EXPECT_EQ(g_screen, Screen::playing);
  EXPECT_EQ(g.player_x, 109);
  EXPECT_EQ(g.player_y, 318);
}

TEST_F(Missions, BriefingsShowTheirPicturesAndTurnOnTheirKinds) {
  struct Case {
    uint16_t mission, targets_after;
    int colour;                             // of the picture
    int left, top, right, bottom;           // the frame, logical units and rows
    std::vector<uint8_t EnableFlags::*> on; // exactly these flags
  } cases[] = {
      {1,
       3,
       2,
       127,
       90,
       191,
       124,
       {&EnableFlags::enemy_jets, &EnableFlags::bombers, &EnableFlags::tanks,
        &EnableFlags::home_base, &EnableFlags::target_indicator, &EnableFlags::trees}},
      {2,
       3,
       6,
       137,
       70,
       181,
       114,
       {&EnableFlags::enemy_jets, &EnableFlags::tanks, &EnableFlags::oil_tankers,
        &EnableFlags::flak_guns, &EnableFlags::home_base, &EnableFlags::trees,
        &EnableFlags::target_indicator}},
      {3,
       1,
       12,
       137,
       70,
       181,
       111,
       {&EnableFlags::head_of_doom, &EnableFlags::spores, &EnableFlags::soldiers,
        &EnableFlags::launchers, &EnableFlags::home_base, &EnableFlags::target_indicator,
        &EnableFlags::trees}},
      {4,
       1,
       11,
       121,
       70,
       197,
       105,
       {&EnableFlags::launchers, &EnableFlags::home_base, &EnableFlags::target_indicator,
        &EnableFlags::trees, &EnableFlags::quarters, &EnableFlags::soldiers,
        &EnableFlags::flak_guns, &EnableFlags::tanks, &EnableFlags::saucers}},
  };
  for (const Case &c : cases) {
    key_waits.clear();
    g.enable.saucers = 0xFF; // left over from elsewhere: off after the briefing
    g.mission = c.mission;
    g.targets_left = 0;
    restart_at_base();
    ASSERT_EQ(key_waits.size(), 1u) << c.mission;
    const pc::Picture &p = key_waits[0];
    // The frame's top edge in colour 2, the picture inside it, the texts.
    EXPECT_GE(count_in(p, 2, 2 * c.left, c.top, 2 * c.right + 1, c.top), 2 * (c.right - c.left) - 4)
        << c.mission;
    EXPECT_GT(count_in(p, c.colour, 2 * c.left + 2, c.top + 1, 2 * c.right - 1, c.bottom - 1), 40)
        << c.mission;
    EXPECT_GT(count_in(p, 2, 0, 40, 639, 56), 50) << c.mission;
    EXPECT_GT(count_in(p, 3, 0, 170, 639, 176), 100) << c.mission;
    EXPECT_EQ(g.targets_left, c.targets_after) << c.mission;
    EnableFlags expected{};
    for (auto flag : c.on)
      expected.*flag = 0xFF;
    EXPECT_EQ(std::memcmp(&g.enable, &expected, sizeof expected), 0) << c.mission;
  }
}

TEST_F(Missions, BriefingAfterALostJetCountsTheTargetsAlreadyDestroyed) {
  // Keys other than Enter, ESC among them, are ignored.
  int waits = 0;
  key_for_wait = [&] { return ++waits == 1 ? kEsc : kEnter; };
  g.mission = 1;
  g.targets_left = 1;
  restart_at_base();
  ASSERT_EQ(key_waits.size(), 2u);
  EXPECT_EQ(g.targets_left, 1);
  EXPECT_EQ(g_screen, Screen::playing);

  // "BOMBERS DESTROYED " from column 10, then the count at column 64 (pixel
  // 512): drawing
  // 02 there again changes nothing, 01 would.
  const pc::Picture &shown = key_waits[1];
  auto count_area_equals = [&](uint8_t value) {
    set_graphics_mode();
    set_draw_colour(3);
    set_text_position(64, 145);
    draw_number2_large(value);
    pc::Picture drawn = pc::scan_out();
    for (int y = 145; y < 152; ++y)
      for (int x = 512; x < 560; ++x)
        if (drawn.pixels[y * 640 + x] != shown.pixels[y * 640 + x])
          return false;
    return true;
  };
  EXPECT_TRUE(count_area_equals(2));
  EXPECT_FALSE(count_area_equals(1));
}

TEST_F(Missions, BonusRoundsOpenOnlyInTheFirstBriefingWithTheScore) {
  struct Case {
    uint16_t mission, score, targets;
    bool round;
    Screen screen;
  } cases[] = {
      {2, 999, 0, false, Screen::briefing},       {2, 1000, 0, true, Screen::bonus_jets},
      {2, 5000, 2, false, Screen::briefing},      {3, 3999, 0, false, Screen::briefing},
      {3, 40000, 0, true, Screen::bonus_saucers}, {1, 40000, 0, false, Screen::briefing},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.score);
    power_on(DisplayAdapter::cga);
    start_play_mode();
    key_waits.clear();
    std::vector<Screen> at_waits;
    std::vector<uint8_t> backgrounds;
    key_for_wait = [&] {
      at_waits.push_back(g_screen);
      backgrounds.push_back(g_background_byte);
      return kEnter;
    };
    g.mission = c.mission;
    g.score = c.score;
    g.targets_left = c.targets;
    restart_at_base();
    ASSERT_EQ(at_waits.size(), c.round ? 2u : 1u);
    EXPECT_EQ(at_waits[0], c.screen);
    EXPECT_EQ(at_waits.back(), Screen::briefing);
    if (!c.round)
      continue;
    // A blue background on CGA for the round only.
    EXPECT_EQ(backgrounds[0], 0x11);
    EXPECT_EQ(backgrounds[1], 0x10);
    // One point per time unit used, over the points of what was shot.
    int used = 1000 - g.time_remaining;
    EXPECT_GE(used, 90);
    EXPECT_GE(uint16_t(g.score - c.score), used);
    EXPECT_EQ(g_screen, Screen::playing);
  }
}

TEST_F(Missions, LostJetRestartsTheMissionAndTheLastOneEndsTheGame) {
  // One bomber counted, then every jet crashes as soon as it flies.
  bool counted = false;
  std::vector<uint16_t> targets_at_briefings;
  key_for_wait = [&] {
    if (g_screen == Screen::briefing) // not the high-score entry
      targets_at_briefings.push_back(g.targets_left);
    return kEnter;
  };
  // At the first and the last halt of game over: after the first and the
  // 50th drawing of "GAME OVER". Whatever flew stands still meanwhile.
  pc::Picture first, sliding;
  host.on_frame = [&] {
    if (g_screen != Screen::game_over)
      return;
    sliding = pc::scan_out();
    if (first.pixels.empty())
      first = sliding;
  };
  at_tick = [&] {
    if (g_screen == Screen::playing && g.player_alive != 0 && g.player_hit == 0) {
      if (!counted) {
        count_mission_target();
        counted = true;
      }
      g.player_hit = kAllOnes;
    }
    if (g_screen == Screen::pre_game && saw(Screen::game_over) && pc::keys_waiting() == 0)
      pc::key_arrive(kEsc);
  };
  ASSERT_TRUE(play()); // ESC on the pre-game screen after game over leaves play

  EXPECT_EQ(targets_at_briefings, (std::vector<uint16_t>{3, 2, 2, 2, 2}));
  EXPECT_EQ(g.jets, 0);
  EXPECT_EQ(g.mission, 1);
  std::vector<Screen> expected = {Screen::pre_game};
  for (int i = 0; i < 5; ++i) {
    expected.push_back(Screen::briefing);
    expected.push_back(Screen::playing);
  }
  expected.push_back(Screen::game_over);
  expected.push_back(Screen::pre_game);
  EXPECT_EQ(screens, expected);

  // "GAME OVER" in colour 14 slid from row 50 to row 99; each drawing left
  // its top row behind, and none reached above or below.
  ASSERT_FALSE(sliding.pixels.empty());
  EXPECT_GT(count_in(sliding, 14, 0, 50, 639, 50), 10);
  EXPECT_GT(count_in(sliding, 14, 0, 99, 639, 105), 100);
  EXPECT_EQ(count_in(sliding, 14, 0, 106, 639, 120), count_in(first, 14, 0, 106, 639, 120));
  EXPECT_EQ(count_in(sliding, 14, 0, 30, 639, 49), count_in(first, 14, 0, 30, 639, 49));
}

TEST_F(Missions, LastTargetHitWhileTheJetFallsOpensTheNextMissionAfterTheWreck) {
  std::vector<Screen> at_waits;
  key_for_wait = [&] {
    at_waits.push_back(g_screen);
    return kEnter;
  };
  at_tick = [&] {
    if (g_screen != Screen::playing)
      return;
    if (g.mission == 1 && g.player_alive != 0 && g.player_hit == 0) {
      g.targets_left = 1; // two bombers down
      g.score = 1000;
      g.player_hit = kAllOnes;
    } else if (g.mission == 1 && g.player_alive == 0) {
      count_mission_target();                           // the third, while the jet falls
    } else if (g.mission == 2 && g.targets_left != 0) { // flying mission 2
      throw pc::PowerOff{0};
    }
  };
  ASSERT_FALSE(play());
  EXPECT_EQ(at_waits,
            (std::vector<Screen>{Screen::briefing, Screen::bonus_jets, Screen::briefing}));
  EXPECT_EQ(g.jets, 4);
  EXPECT_EQ(g.targets_left, 3);
}

TEST_F(Missions, CompletedMissionsCycleAndTheFourthGivesAJet) {
  // Every target counted in the first frame of play, with the jet still on
  // the runway: the next frame lands and opens the next briefing.
  std::vector<uint16_t> briefed;
  key_for_wait = [&] {
    briefed.push_back(g.mission);
    return kEnter;
  };
  uint8_t jets_at_cycle_end = 0;
  at_tick = [&] {
    if (g_screen != Screen::playing || g.targets_left == 0)
      return;
    bool last_of_cycle = g.mission == 4;
    while (g.targets_left != 0)
      count_mission_target();
    if (last_of_cycle)
      jets_at_cycle_end = g.jets;
    if (briefed.size() >= 5)
      throw pc::PowerOff{0};
  };
  ASSERT_FALSE(play());
  EXPECT_EQ(briefed, (std::vector<uint16_t>{1, 2, 3, 4, 1}));
  EXPECT_EQ(jets_at_cycle_end, 6);
  EXPECT_FALSE(saw(Screen::bonus_jets)); // the score stayed 0
}

TEST_F(Missions, WholeGameWithOnlyEnterReachesGameOver) {
  at_tick = [&] {
    if (saw(Screen::game_over) && g_screen == Screen::pre_game)
      throw pc::PowerOff{0};
  };
  ASSERT_FALSE(play());
  EXPECT_TRUE(saw(Screen::game_over)) << "still playing after " << tick_limit << " ticks";
  EXPECT_EQ(g.jets, 0);
}

} // namespace
