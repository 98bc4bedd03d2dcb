// The aids as options: the values each takes and refuses, and the
// presets' bindings in play (one hand) and in text mode (keys as they are).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/run/config/options.h"

namespace {

bool parse(std::vector<std::string> args, host::Options &options) {
  args.insert(args.begin(), "KXEGAHI");
  std::vector<char *> argv;
  for (std::string &arg : args)
    argv.push_back(arg.data());
  std::string error;
  return host::parse_options(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(AidOptions, ValuesTakenAndRefused) {
  struct Case {
    std::vector<std::string> args;
    bool good;
  } cases[] = {
      {{"--speed", "25"}, true},
      {{"--speed", "100"}, true},
      {{"--speed", "24"}, false},
      {{"--speed", "101"}, false},
      {{"--speed", "half"}, false},
      {{"--colours", "tritan"}, true},
      {{"--colours", "red"}, false},
      {{"--controls", "one-switch"}, true},
      {{"--controls", "one-foot"}, false},
      {{"--scan-ms", "249"}, false},
      {{"--scan-ms", "1500"}, true},
      {{"--speech", "--no-speech", "--calm"}, true},
      // A preset's key bound again to another game key.
      {{"--controls", "one-hand-left", "--bind", "key.Space=W"}, false},
  };
  for (const Case &c : cases) {
    host::Options options;
    EXPECT_EQ(parse(c.args, options), c.good) << c.args[0] << " " << c.args[1];
  }
  host::Options options;
  ASSERT_TRUE(parse({"--speech", "--no-speech", "--calm", "--speed", "60"}, options));
  EXPECT_FALSE(options.aids.speech);
  EXPECT_TRUE(options.aids.calm);
  EXPECT_EQ(options.aids.speed, 60);
}

TEST(AidOptions, OneHandPresetsBindPlayOnly) {
  constexpr uint16_t kW = 0x11, kUp = 0xE048, kRightCtrl = 0xE01D, kSpace = 0x39;
  host::Options left, right;
  ASSERT_TRUE(parse({"--controls", "one-hand-left"}, left));
  ASSERT_TRUE(parse({"--controls", "one-hand-right"}, right));
  host::Keystroke w{false, 0, kW, 0}, ctrl{false, 0, kRightCtrl, 0};
  EXPECT_EQ(left.bindings.key(w, true)->scan, kUp);
  EXPECT_EQ(left.bindings.key(w, false)->scan, kW); // a W in a name
  EXPECT_EQ(right.bindings.key(ctrl, true)->scan, kSpace);
  // Their fire keys fire while held.
  EXPECT_TRUE(left.bindings.holds_fire_key(kSpace));
  EXPECT_TRUE(right.bindings.holds_fire_key(kRightCtrl));
}

} // namespace
