/*
 * Tests play mode in-process through a fake host. The fixture answers every key wait with Enter,
 * schedules one key for a chosen tick, and arms a wreck that ends in the next frame. The tests
 * cover the timer hook being installed and restored, frame pacing and the blink phase, the key the
 * pre-game screen reports, the state of a new game, a frame loop ended by key, and lost jets.
 * Every test calls start_play_mode before the play functions it drives and end_play_mode
 * afterwards, and looping tests call power_on again for each case.
 */
#include "pc/pc.h"
#include "play/play.h"
#include "world/game_test.h"
#include "world/keys.h"
#include "world/play_mode.h"
#include "world/score.h"
#include "world/screens.h"

namespace {

class PlayTest : public GameTest {
protected:
  // Enter whenever a briefing waits for it.
  void SetUp() override {
    GameTest::SetUp();
    host.on_key_wait = [] { pc::key_arrive(0x1C0D); };
  }
  // Esc arrives `after` ticks from now.
  void esc_after(uint32_t after, uint16_t word = 0x011B) {
    // The target tick is fixed from the clock at the time of the call, so esc_after(5) at tick 100
    // delivers the key at tick 105; this replaces any on_tick hook set earlier.
    uint32_t at = pc::ticks() + after;
    host.on_tick = [at, word](uint32_t tick) {
      if (tick == at)
        pc::key_arrive(word);
    };
  }
  // The jet's wreck ends in the next frame.
  static void wreck_ending() {
    g.player_alive = 0;
    g.explosion = 1;
    g.explosion_started = kAllOnes;
    g.explosion_countdown = 1;
  }
  static uint32_t bios_ticks() {
    // The BIOS tick count is two words, low word first, so the high word is shifted up by 16.
    return pc::peekw(pc::kBiosDataSegment, pc::kBdaTickCount) |
           uint32_t(pc::peekw(pc::kBiosDataSegment, pc::kBdaTickCount + 2)) << 16;
  }
};

TEST_F(PlayTest, TheTimerHookPacesFramesBlinksAndChains) {
  pc::Isr bios = pc::get_vector(8);
  start_play_mode();
  EXPECT_EQ(pc::get_vector(8), &timer_tick);
  EXPECT_EQ(g.frame_flag, 10000);
  EXPECT_EQ(g.jets, 0);

  uint32_t ticks = pc::ticks(), bios_count = bios_ticks();
  wait_frame();
  EXPECT_EQ(pc::ticks(), ticks + 1) << "the first frame waits for a real tick";
  EXPECT_EQ(g.frame_flag, kAllOnes);
  // The blink phase flips every ninth tick: it is still 0 after eight frames, becomes all ones on
  // the ninth, and is back to 0 nine frames later.
  for (int i = 0; i < 7; ++i)
    wait_frame();
  EXPECT_EQ(g.blink_phase, 0);
  wait_frame(); // the ninth tick
  EXPECT_EQ(g.blink_phase, kAllOnes);
  for (int i = 0; i < 9; ++i)
    wait_frame();
  EXPECT_EQ(g.blink_phase, 0);
  // Because the hook chains to the BIOS handler, the BIOS count advances by exactly the ticks the
  // frames waited.
  EXPECT_EQ(bios_ticks() - bios_count, pc::ticks() - ticks) << "the BIOS still counts";

  // A frame that took longer than a tick goes on at once.
  g.frame_flag = 0;
  ticks = pc::ticks();
  wait_frame();
  EXPECT_EQ(pc::ticks(), ticks);

  end_play_mode();
  EXPECT_EQ(pc::get_vector(8), bios);
  EXPECT_EQ(pc::scan_out().kind, pc::Picture::Kind::text);
}

TEST_F(PlayTest, PreGameScreenShowsTheTitleAndReportsEsc) {
  struct PreGameCase {
    uint16_t key, expect_code;
  };
  // Esc and 0x1A1B are both reported as 0x001B, while any other key leaves the preset 0x1234
  // untouched.
  for (PreGameCase c :
       {PreGameCase{0x011B, 0x001B}, PreGameCase{0x1A1B, 0x001B}, PreGameCase{0x1E61, 0x1234}}) {
    power_on(DisplayAdapter::ega_hi);
    // With no Enter fed at key waits, only the key scheduled by esc_after can end the pre-game
    // screen.
    host.on_key_wait = nullptr;
    start_play_mode();
    g.key_code = 0x1234;
    g.player_alive = 1;
    esc_after(3, c.key);
    pre_game_screen();
    EXPECT_EQ(g.key_code, c.expect_code);
    EXPECT_EQ(pc::keys_waiting(), 0);
    EXPECT_EQ(g.player_alive, 0);
    EXPECT_EQ(g.scroll_speed, 3);
    EXPECT_NE(g.enable.tanks, 0);
    EXPECT_NE(g.enable.bombers, 0);
    EXPECT_NE(g.enable.soldiers, 0);
    EXPECT_EQ(g.enable.enemy_jets, 0);
    EXPECT_EQ(g.enable.home_base, 0);
    EXPECT_GT(count_colour(3, 0, 145, 639, 151), 100) << "KESTRAX";
    end_play_mode();
  }
}

TEST_F(PlayTest, NewGameStartsOnTheRunwayWithFiveJets) {
  start_play_mode();
  g.score = 1234;
  g.mission = 3;
  g.targets_left = 2;
  new_game();
  EXPECT_EQ(g.jets, 5);
  EXPECT_EQ(g.score, 0);
  EXPECT_EQ(g.mission, 1);
  EXPECT_EQ(g.player_x, 109);
  EXPECT_EQ(g.player_y, 318);
  EXPECT_NE(g.player_alive, 0);
  EXPECT_EQ(g.briefing_due, 0);
  EXPECT_EQ(g.scroll_speed, 0);
  EXPECT_EQ(g.last_scroll_speed, 1);
  end_play_mode();
}

TEST_F(PlayTest, EscOrCtrlBracketEndsPlayAtTheEndOfTheFrame) {
  for (uint16_t key : {uint16_t(0x011B), uint16_t(0x1A1B)}) {
    power_on(DisplayAdapter::ega_hi);
    start_play_mode();
    new_game();
    add_score(700);
    wait_frame(); // making the world may have taken longer than a tick
    uint32_t frames = g.frames;
    pc::key_arrive(kKeyRight);
    esc_after(5, key);
    frame_loop();
    EXPECT_EQ(g.frames - frames, 6u);
    EXPECT_EQ(g.scroll_speed, 5);
    EXPECT_EQ(g.score, 700);
    EXPECT_EQ(g.jets, 5);
    end_play_mode();
  }
}

TEST_F(PlayTest, TheEndOfLifeOverridesEscAndCostsAJet) {
  start_play_mode();
  new_game();
  wreck_ending();
  // Esc is already waiting and another is due, yet the loop restarts at the base and charges a
  // jet.
  pc::key_arrive(0x011B);
  esc_after(10);
  frame_loop();
  EXPECT_EQ(g.jets, 4);
  EXPECT_NE(g.player_alive, 0) << "restarted at the base";
  EXPECT_EQ(g.explosion, 0);
  EXPECT_EQ(g.player_x, 109);
  end_play_mode();
}

TEST_F(PlayTest, TheLastJetLostLeadsToThePreGameScreen) {
  struct LastJetCase {
    uint16_t pre_game_key;
    uint8_t jets;
  };
  for (LastJetCase c : {LastJetCase{0x011B, 0}, LastJetCase{0x1E61, 5}}) {
    power_on(DisplayAdapter::ega_hi);
    start_play_mode();
    new_game();
    g.jets = 1;
    add_score(300);
    wreck_ending();
    g_screen = Screen::playing;
    // The key for the pre-game screen once it shows; after a new game Esc.
    host.on_tick = [c, sent = uint32_t(0)](uint32_t tick) mutable {
      if (sent == 0 && g_screen == Screen::pre_game) {
        pc::key_arrive(c.pre_game_key);
        sent = tick;
      }
      if (sent != 0 && tick == sent + 20)
        pc::key_arrive(0x011B);
    };
    frame_loop();
    EXPECT_EQ(g.jets, c.jets);
    EXPECT_EQ(g.score, c.jets == 0 ? 300 : 0);
    if (c.jets == 0) {
      EXPECT_EQ(g.key_code, kEscOnPreGame);
      EXPECT_EQ(g.player_alive, 0);
    }
    end_play_mode();
  }
}

} // namespace
