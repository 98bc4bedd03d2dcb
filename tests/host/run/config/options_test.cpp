/*
 * Tests for command-line option parsing, each run through a helper that prepends a program name,
 * builds argv from the strings and keeps the result, options and error together. They cover
 * reading every option; errors that name the bad option or value, cut to 80 characters, escaped to
 * printable ASCII and under 200 bytes; on and off flags where the last one wins and passed_on
 * keeps the arguments as given; and a continuation that round-trips through continuation_options
 * yet is left out of passed_on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/run/config/options.h"

namespace {

// Keeps the error next to the options, so a failed assertion can print the parser's message.
struct Parsed {
  bool ok;
  host::Options options;
  std::string error;
};

// argv points into the strings of args, which live until this function returns, so the pointers
// stay valid for the whole parse.
Parsed parse(std::vector<std::string> args) {
  args.insert(args.begin(), "KXTEST");
  std::vector<char *> argv;
  for (std::string &arg : args)
    argv.push_back(arg.data());
  Parsed parsed;
  parsed.ok =
      host::parse_options(static_cast<int>(argv.size()), argv.data(), parsed.options, parsed.error);
  return parsed;
}

TEST(Options, ReadsEveryOption) {
  Parsed p = parse({"--headless", "--script", "s.txt", "--record", "r.txt", "--no-fm", "--mpu401",
                    "--mpu-log=m.log", "--opl-log", "o.log", "--wav", "a.wav", "--scale", "3",
                    "--fullscreen", "--phosphor", "amber", "--pause-unfocused"});
  ASSERT_TRUE(p.ok) << p.error;
  const host::Options &o = p.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.record, "r.txt");
  EXPECT_FALSE(o.fm_card);
  EXPECT_TRUE(o.mpu401);
  EXPECT_EQ(o.mpu_log, "m.log");
  EXPECT_EQ(o.opl_log, "o.log");
  EXPECT_EQ(o.wav, "a.wav");
  EXPECT_EQ(o.scale, 3);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.phosphor, host::Phosphor::amber);
  EXPECT_TRUE(o.pause_unfocused);
  EXPECT_FALSE(o.continuation.active);
}

TEST(Options, MistakesNameTheOptionOrValue) {
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  // Each case must be refused, and its error must contain the text in named: the option itself, or
  // the value in single quotes.
  const Case cases[] = {
      {{"--frobnicate"}, "--frobnicate"},
      {{"game.dat"}, "game.dat"},
      {{"--scale", "0"}, "'0'"},
      {{"--scale", "2x"}, "'2x'"},
      {{"--scale"}, "--scale"},
      {{"--phosphor", "blue"}, "'blue'"},
      {{"--headless=yes"}, "--headless"},
      {{"--help=yes"}, "--help"},
      {{"--script="}, "--script"},
      {{"--record"}, "--record"},
      {{"--kx-continue", "1,2"}, "--kx-continue"},
      // The clock passed on must lie in the tick passed on.
      {{"--kx-continue=18446744073709551615,0,0"}, "--kx-continue"},
      {{"--kx-continue=65536000,0,0"}, "--kx-continue"},
      {{"--kx-continue=0,1,0"}, "--kx-continue"},
      {{"--kx-continue=-1,0,0"}, "--kx-continue"},
      // A value of megabytes is quoted cut short.
      {{"--phosphor", std::string(1 << 20, 'g')}, "'" + std::string(80, 'g') + "...'"},
      {{std::string(1 << 20, 'o')}, "'" + std::string(80, 'o') + "...'"},
      // What would act on the terminal is shown escaped.
      {{"--\x1B[2J"}, "'--\\x1B[2J'"},
      {{"--phosphor", "gr\xC3\xBCn\n"}, "'gr\\xC3\\xBCn\\x0A'"},
  };
  // Every refused case must give an error that can be printed to a terminal as it is.
  for (const Case &c : cases) {
    Parsed p = parse(c.args);
    EXPECT_FALSE(p.ok) << c.args[0];
    EXPECT_NE(p.error.find(c.named), std::string::npos) << p.error;
    // Each byte must be printable ASCII, so escape sequences and raw UTF-8 bytes reach the error
    // only in \xHH form.
    for (char byte : p.error)
      EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << p.error;
    EXPECT_LT(p.error.size(), 200u);
  }
}

// Every setting has a form that turns it off; the last one given wins.
TEST(Options, FlagsTurnOnAndOffTheLastOneWinning) {
  struct Case {
    std::vector<std::string> args;
    bool fullscreen, fm_card, mpu401, pause_unfocused;
  };
  // The first case gives the defaults: the FM card is on and every other flag is off.
  const Case cases[] = {
      {{}, false, true, false, false},
      {{"--fullscreen", "--no-fm", "--mpu401", "--pause-unfocused"}, true, false, true, true},
      {{"--fullscreen", "--no-fullscreen"}, false, true, false, false},
      {{"--no-fm", "--fm"}, false, true, false, false},
      {{"--fm", "--no-fm"}, false, false, false, false},
      {{"--mpu401", "--no-mpu401"}, false, true, false, false},
      {{"--pause-unfocused", "--no-pause-unfocused"}, false, true, false, false},
  };
  for (const Case &c : cases) {
    Parsed p = parse(c.args);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.fullscreen, c.fullscreen);
    EXPECT_EQ(p.options.fm_card, c.fm_card);
    EXPECT_EQ(p.options.mpu401, c.mpu401);
    EXPECT_EQ(p.options.pause_unfocused, c.pause_unfocused);
    // passed_on holds the arguments exactly as given and in order, turn-off forms included.
    EXPECT_EQ(p.options.passed_on, c.args);
  }
  EXPECT_NE(host::usage("KX").find("--no-fullscreen, --fm, --no-mpu401, --no-pause-unfocused"),
            std::string::npos);
}

TEST(Options, ContinuationRoundTripsAndIsNotPassedOn) {
  host::Continuation sent;
  sent.active = true;
  sent.ticks = 4242;
  // The clock is built from the tick count, so it lies within tick 4242 as the parser requires.
  sent.time = 4242 * pc::kTickPeriod + 12345678;
  sent.script_next = 7;
  sent.script_due = {5, 6};
  sent.keys = {0x1C0D, 0x4800};
  std::vector<std::string> args{"--headless", "--script", "s.txt"};
  // continuation_options turns the continuation back into options, which are appended after the
  // ordinary arguments.
  for (const std::string &option : host::continuation_options(sent))
    args.push_back(option);
  Parsed p = parse(args);
  ASSERT_TRUE(p.ok) << p.error;
  const host::Continuation &got = p.options.continuation;
  EXPECT_TRUE(got.active);
  EXPECT_EQ(got.time, sent.time);
  EXPECT_EQ(got.ticks, sent.ticks);
  EXPECT_EQ(got.script_next, sent.script_next);
  EXPECT_EQ(got.script_due, sent.script_due);
  EXPECT_EQ(got.keys, sent.keys);
  // The continuation options are parsed back but kept out of passed_on, which holds only the three
  // ordinary arguments.
  EXPECT_EQ(p.options.passed_on, (std::vector<std::string>{"--headless", "--script", "s.txt"}));
}

} // namespace
