#include <vector>

#include "world/game_test.h"
#include "world/keys.h"

namespace {

class KeysTest : public GameTest {};

struct ScrollCase {
  int16_t speed;
  uint16_t key;
  uint16_t alive;
  int16_t expect_speed, expect_last;
};

TEST_F(KeysTest, ScrollKeysStepClampAndRememberTheLastSpeed) {
  const ScrollCase cases[] = {
      {0, kKeyRight, 1, 5, 0},
      {20, kKeyRight, 1, 20, 20},   // clamped, last still the value before
      {-20, kKeyHome, 1, -25, -20}, // Home has no limit
      {-25, kKeyRight, 1, -20, -25},
      {-20, kKeyLeft, 1, -20, -20},
      {-25, kKeyLeft, 1, -20, -25}, // below the limit: set to it at once
      {20, kKeyPgUp, 1, 25, 20},
      {25, kKeyLeft, 1, 20, 25}, // the clamp at -20 does not apply
      {5, kKeyLeft, 1, 0, 5},
      {5, kKeyLeft, 0, 5, 7}, // no jet under control: nothing
      {5, kKeyPgUp, 0, 5, 7},
      {5, 0x4B34, 1, 5, 7}, // keypad 4 under NumLock
      {5, 0x4838, 1, 5, 7}, // keypad 8 under NumLock
  };
  for (const ScrollCase &c : cases) {
    g.player_alive = c.alive;
    g.scroll_speed = c.speed;
    g.last_scroll_speed = 7;
    g.key_code = c.key;
    scroll_keys();
    EXPECT_EQ(g.scroll_speed, c.expect_speed) << c.speed << " key " << std::hex << c.key;
    EXPECT_EQ(g.last_scroll_speed, c.expect_last) << c.speed << " key " << std::hex << c.key;
  }
}

TEST_F(KeysTest, HeldRightArrowStepsOncePerFrameUpTo20) {
  g.player_alive = 1;
  for (int i = 0; i < 6; ++i)
    pc::key_arrive(kKeyRight);
  std::vector<int> speeds;
  for (int frame = 0; frame < 7; ++frame) {
    read_keys();
    scroll_keys();
    speeds.push_back(g.scroll_speed);
  }
  EXPECT_EQ(speeds, (std::vector<int>{5, 10, 15, 20, 20, 20, 20}));
  EXPECT_EQ(g.key_code, 0);
}

TEST_F(KeysTest, PauseTakesTheResumingKeyAndTheNextWaitsForTheNextFrame) {
  pc::key_arrive(0x1970); // p
  pc::key_arrive(0x1E61); // a: ends the pause, used up
  pc::key_arrive(kKeyRight);
  read_keys();
  EXPECT_EQ(g.key_code, 0x1970);
  EXPECT_EQ(g.single_step, 0);
  read_keys();
  EXPECT_EQ(g.key_code, kKeyRight);
  EXPECT_EQ(pc::keys_waiting(), 0);
}

TEST_F(KeysTest, PWhilePausedRunsOneFrameAndPausesAgain) {
  pc::key_arrive(0x1950); // P
  pc::key_arrive(0x1970); // p: single step
  read_keys();
  EXPECT_EQ(g.single_step, kAllOnes);

  // The next frame pauses again, even without a key; Esc only resumes.
  host.on_key_wait = [] { pc::key_arrive(0x011B); };
  read_keys();
  EXPECT_EQ(g.key_code, 0);
  EXPECT_EQ(g.single_step, 0);
  EXPECT_EQ(host.key_waits, 1);

  read_keys(); // running again: no wait
  EXPECT_EQ(host.key_waits, 1);
}

TEST_F(KeysTest, WaitEnterConsumesUpToEnterAndFlushEmpties) {
  for (uint16_t word : {0x1E61, 0x011B, 0x1C0D, 0x3062})
    pc::key_arrive(word);
  wait_enter();
  EXPECT_EQ(poll_key(), 0x3062);
  EXPECT_EQ(poll_key(), 0);

  pc::key_arrive(0x1E61);
  pc::key_arrive(0x3062);
  flush_keys();
  EXPECT_EQ(pc::keys_waiting(), 0);
}

} // namespace
