// The replay's controls: speeds, jumps and their ends, the line the hosts
// show, the keys that steer, and what passes to the program started next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/run/config/options.h"
#include "host/run/input/key_names.h"
#include "host/run/script/replay_control.h"
#include "host/run/states/states.h"

namespace {

using host::ReplayControl;
using host::ReplayState;
using host::Speed;

// Seconds are written as multiples of this count of virtual clock steps.
constexpr pc::Time kSecond = pc::kTimePerSecond;

// faster() walks x2 through x16 and holds there; five slower() calls then reach x1/2 and a sixth
// holds. Every speed tested here except x1 is muted.
TEST(ReplayControl, SpeedsStepAndStopAtTheirEnds) {
  ReplayControl control(60 * kSecond, ReplayState{});
  EXPECT_EQ(control.speed(), (Speed{1, 1}));
  EXPECT_FALSE(control.muted());
  std::vector<std::string> names;
  for (int i = 0; i < 6; ++i) {
    control.faster();
    names.push_back(host::speed_name(control.speed()));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"x2", "x4", "x8", "x16", "x16", "x16"}));
  EXPECT_TRUE(control.muted());
  for (int i = 0; i < 6; ++i)
    control.slower();
  EXPECT_EQ(host::speed_name(control.speed()), "x1/2");
  EXPECT_TRUE(control.muted());
  control.faster();
  EXPECT_FALSE(control.muted());
}

TEST(ReplayControl, JumpsStopAtTheStartAndTheEnd) {
  ReplayControl control(60 * kSecond, ReplayState{});
  // Back goes ten seconds, from 25 s to 15 s, and stops at zero.
  EXPECT_EQ(control.back_target(25 * kSecond), 15 * kSecond);
  EXPECT_EQ(control.back_target(4 * kSecond), 0u);

  // Forward from 20 s aims ten seconds on, at 30 s. Reaching or passing the target ends the skip,
  // so skipping_to() is empty afterwards.
  control.forward(20 * kSecond);
  EXPECT_EQ(control.skipping_to(), 30 * kSecond);
  EXPECT_TRUE(control.muted());
  EXPECT_FALSE(control.arrived(29 * kSecond));
  EXPECT_TRUE(control.arrived(30 * kSecond + 5));
  EXPECT_FALSE(control.skipping_to());

  // 55 s plus ten is cut to the 60 s length.
  control.forward(55 * kSecond);
  EXPECT_EQ(control.skipping_to(), 60 * kSecond);
  control.arrived(60 * kSecond);
  control.forward(60 * kSecond); // at the end: nowhere to go
  EXPECT_FALSE(control.skipping_to());
}

TEST(ReplayControl, ATakeOverEndsTheWatching) {
  // The first field is the speed step (0 shows as x1/2 below) and the second is the pause, as
  // paused() shows.
  ReplayControl control(60 * kSecond, ReplayState{4, true, false});
  EXPECT_TRUE(control.paused());
  control.forward(0);
  // Taking over clears the pause and the pending skip, sets the speed back to x1, and sets
  // state().taken_over.
  control.take_over();
  EXPECT_FALSE(control.watching());
  EXPECT_FALSE(control.paused());
  EXPECT_FALSE(control.skipping_to());
  EXPECT_EQ(control.speed(), (Speed{1, 1}));
  EXPECT_TRUE(control.state().taken_over);
}

TEST(ReplayControl, TheLineShowsPositionLengthSpeedAndPause) {
  ReplayControl control(340 * kSecond, ReplayState{});
  control.faster();
  control.faster();
  // 83.5 s shows as 01:23 because seconds are cut, not rounded; x4 comes from the two faster()
  // calls.
  EXPECT_EQ(control.line(83 * kSecond + kSecond / 2), "replay 01:23 / 05:40 x4");
  control.toggle_pause();
  EXPECT_EQ(control.line(400 * kSecond), "replay 05:40 / 05:40 x4 paused");
  // Past an hour the length gains an hours field, while the position keeps mm:ss.
  ReplayControl long_one(3 * 3600 * kSecond + 62 * kSecond, ReplayState{0, false, false});
  EXPECT_EQ(long_one.line(59 * kSecond), "replay 00:59 / 3:01:02 x1/2");
}

TEST(ReplayControl, TheKeysThatSteerAreTheHostKeyboards) {
  struct Case {
    const char *name;
    std::optional<host::HostKey> key;
  };
  const Case cases[] = {
      {"F1", host::HostKey::replay_pause},
      {"F3", host::HostKey::replay_back},
      {"Shift+F3", host::HostKey::replay_forward},
      {"F9", host::HostKey::replay_slower},
      {"F10", host::HostKey::replay_faster},
      {"F2", host::HostKey::save},
      {"F5", std::nullopt},
      {"0x3B00", std::nullopt}, // a word goes to the game
  };
  // F5 and a raw word parse as keystrokes but map to no host key.
  for (const Case &c : cases) {
    std::optional<host::Keystroke> key = host::keystroke_for_name(c.name);
    ASSERT_TRUE(key) << c.name;
    EXPECT_EQ(host::host_key_for(*key), c.key) << c.name;
  }
  EXPECT_TRUE(host::steers_replay(host::HostKey::replay_pause));
  EXPECT_FALSE(host::steers_replay(host::HostKey::rewind));
  // Shift needs a named key after it: nothing, a word or an unknown name is refused.
  for (const char *bad : {"Shift+", "Shift+0x3D00", "Shift+Nope"})
    EXPECT_FALSE(host::keystroke_for_name(bad)) << bad;
}

TEST(ReplayControl, StatePassesOnInHiddenOptions) {
  EXPECT_TRUE(host::replay_options(host::ReplayOptions{}).empty());
  host::ReplayOptions sent{ReplayState{5, true, false}, "keys.txt", 3};
  std::vector<std::string> args{"KXTEST", "--script", "s.txt"};
  // The hidden options go after the ordinary ones. Parsing reads them back into replay and keeps
  // only the rest, without the program name, in passed_on.
  for (const std::string &option : host::replay_options(sent))
    args.push_back(option);
  std::vector<char *> argv;
  for (std::string &arg : args)
    argv.push_back(arg.data());
  host::Options got;
  std::string error;
  ASSERT_TRUE(host::parse_options(static_cast<int>(argv.size()), argv.data(), got, error)) << error;
  EXPECT_EQ(got.replay.state, sent.state);
  EXPECT_EQ(got.replay.keyboard, "keys.txt");
  EXPECT_EQ(got.replay.keyboard_at, 3u);
  EXPECT_EQ(got.passed_on, (std::vector<std::string>{"--script", "s.txt"}));
  // Refused: a first field of 6, a second field of 2, only two fields, and a negative first field.
  for (const char *bad :
       {"--kx-replay=6,0,0", "--kx-replay=1,2,0", "--kx-replay=1,0", "--kx-replay=-1,0,0"}) {
    std::vector<std::string> words{"KXTEST", bad};
    std::vector<char *> bad_argv{words[0].data(), words[1].data()};
    host::Options options;
    EXPECT_FALSE(host::parse_options(2, bad_argv.data(), options, error)) << bad;
  }
}

} // namespace
