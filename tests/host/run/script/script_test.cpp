/*
 * Checks the text format of scripts and recordings. Each line is a tick, an optional fine time in
 * microseconds after a plus sign, and then an action, read into Action records that keep their
 * line number. parse_script_text reports a mistake as file:line: message and can collect notes
 * into a RecordedRun. check_recorded_times is a second pass over actions already parsed, and
 * format_script_time and parse_script_time must undo each other.
 */
#include <gtest/gtest.h>

#include "host/run/script/script.h"

namespace {

using host::Action;
using host::Keystroke;

// A failed parse is a non-fatal expectation that prints the error, so the test still goes on to
// check the actions it gets.
std::vector<Action> parse_ok(const std::string &text) {
  std::vector<Action> actions;
  std::string error;
  EXPECT_TRUE(host::parse_script_text(text, "s.txt", actions, error)) << error;
  return actions;
}

// A keystroke given by scan code: the leading false and zero set it apart from the {true, word, 0,
// 0} form that a raw key word takes below.
Keystroke scan(uint16_t code, uint8_t modifiers = 0) {
  return {false, 0, code, modifiers};
}

TEST(Script, ReadsActionsSkippingBlanksAndComments) {
  std::vector<Action> a = parse_ok("# a comment\n"
                                   "\n"
                                   "0 key Up Down Enter Esc Space F10 0x4D00\n"
                                   "  5 key P ? p 1\r\n"
                                   "5 type a B!\n"
                                   "9 screen shots/one.png\n"
                                   "9 text one.txt\n"
                                   "12 state s.json\n"
                                   "30 quit\n");
  ASSERT_EQ(a.size(), 7u);
  EXPECT_EQ(a[0].kind, Action::Kind::keys);
  EXPECT_EQ(a[0].tick, 0u);
  EXPECT_EQ(a[0].line, 3);
  EXPECT_EQ(a[0].keys, (std::vector<Keystroke>{scan(0xE048),
                                               scan(0xE050),
                                               scan(0x1C),
                                               scan(0x01),
                                               scan(0x39),
                                               scan(0x44),
                                               {true, 0x4D00, 0, 0}}));
  // P and ? become their keys with kShift (scan 0x19 and 0x35), while p and 1 stay plain; type
  // likewise gives one keystroke per character, the space included.
  EXPECT_EQ(a[1].keys, (std::vector<Keystroke>{scan(0x19, host::kShift), scan(0x35, host::kShift),
                                               scan(0x19), scan(0x02)}));
  EXPECT_EQ(a[2].keys, (std::vector<Keystroke>{scan(0x1E), scan(0x39), scan(0x30, host::kShift),
                                               scan(0x02, host::kShift)}));
  EXPECT_EQ(a[3].kind, Action::Kind::screen);
  EXPECT_EQ(a[3].file, "shots/one.png");
  EXPECT_EQ(a[4].kind, Action::Kind::text);
  EXPECT_EQ(a[5].kind, Action::Kind::state);
  EXPECT_EQ(a[6].kind, Action::Kind::quit);
  EXPECT_EQ(a[6].tick, 30u);
  EXPECT_EQ(a[6].line, 9);
}

TEST(Script, MistakesNameFileAndLine) {
  const char *cases[] = {
      "x key Up",
      "10 jump",
      "10 key Up Sideways",
      "10 key",
      "10 type",
      "10 screen",
      "10 quit now",
      "-1 quit",
      "10 key 0x12345",
      "10 type caf\xE9",
      "10",
      "10+ quit",
      "+5 quit",
      "10+1.23456 quit",
      "10+-1 quit",
      "10+1e3 quit",
      "10+.5 quit",
      "10+5. quit",
      "10++5 quit",
      "10 note",
      "10 note two words",
      "3 note loaded",
  };
  for (const char *line : cases) {
    std::vector<Action> actions;
    std::string error;
    // Each bad line stands third, after a comment and a good line, so every message must begin
    // with s.txt:3:. A fine time fails with five decimals, a point missing a digit on one side, a
    // sign or an exponent. The last case fails only because tick 3 comes after tick 5.
    std::string text = "# header\n5 key Enter\n" + std::string(line) + "\n";
    EXPECT_FALSE(host::parse_script_text(text, "s.txt", actions, error)) << line;
    EXPECT_EQ(error.rfind("s.txt:3: ", 0), 0u) << error;
  }
}

// A note marks the recording for its readers; a replay passes over it.
TEST(Script, NotesAreReadAsideAndPlayNothing) {
  // With a RecordedRun the build and program header lines are read, and notes go into run.notes in
  // order without adding an action.
  std::vector<Action> actions;
  std::string error;
  host::RecordedRun run;
  ASSERT_TRUE(host::parse_script_text("build b\nprogram KXEGAHI\n5 key Enter\n5 note loaded\n"
                                      "9+100 note took-over\n9+100 key Up\n",
                                      "s.txt", actions, error, &run))
      << error;
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[1].tick, 9u);
  EXPECT_EQ(run.notes, (std::vector<std::string>{"loaded", "took-over"}));
}

// A script is plain text: a control byte anywhere is a mistake of its line
// (tab is a blank), and an error message shows what it echoes escaped.
TEST(Script, ControlBytesAreRefusedAndEchoesEscaped) {
  struct Case {
    std::string line;
    const char *shown; // in the message
  };
  const Case cases[] = {
      {std::string("10 screen a\0.png", 16), "control character \\x00"},
      {"10 key \x1B[2J", "control character \\x1B"},
      {"10 quit\rnow", "control character \\x0D"},
      {"10 text a\x7F.txt", "control character \\x7F"},
      {"# a comment\x07", "control character \\x07"},
      {"10 key caf\xC3\xA9", "'caf\\xC3\\xA9'"},
      {"10 jump\\", "'jump\\\\'"},
  };
  for (const Case &c : cases) {
    std::vector<Action> actions;
    std::string error;
    std::string text = "5 key Enter\n" + c.line + "\n";
    // The file name carries an ESC as well, and the prefix shows it escaped.
    EXPECT_FALSE(host::parse_script_text(text, "s\x1B.txt", actions, error)) << c.shown;
    EXPECT_EQ(error.rfind("s\\x1B.txt:2: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.shown), std::string::npos) << error;
    for (char byte : error)
      EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << error;
  }
  // Tabs separate words as spaces do; a file name keeps its inner space and drops the trailing
  // tab.
  std::vector<Action> a = parse_ok("5\tkey\tUp\tDown\n6 screen\ta b.png\t\n");
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].keys.size(), 2u);
  EXPECT_EQ(a[1].file, "a b.png");
}

// A line of megabytes: its words are all read (a key line of a million
// names), and a mistake in it is quoted cut short.
TEST(Script, HugeLinesAreReadWholeAndQuotedShort) {
  std::string names;
  for (int i = 0; i < 1000000; ++i)
    names += " Up";
  std::vector<Action> a =
      parse_ok("1 key" + names + "\n2 type " + std::string(1 << 20, 'x') + "\n");
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].keys.size(), 1000000u);
  EXPECT_EQ(a[0].keys.back(), scan(0xE048));
  EXPECT_EQ(a[1].keys.size(), 1u << 20);

  const std::string huge(10 << 20, 'q');
  struct Case {
    std::string line;
    std::string shown;
  };
  // A 10 MiB word is quoted as its first 80 bytes and '...', whether it is a key name, an action
  // or the tick.
  const Case cases[] = {
      {"1 key Up " + huge, "s.txt:1: unknown key name '" + std::string(80, 'q') + "...'"},
      {"1 " + huge, "s.txt:1: unknown action '" + std::string(80, 'q') + "...'"},
      {huge + " quit", "s.txt:1: '" + std::string(80, 'q') + "...' is not a tick number"},
  };
  for (const Case &c : cases) {
    std::vector<Action> actions;
    std::string error;
    EXPECT_FALSE(host::parse_script_text(c.line + "\n", "s.txt", actions, error));
    EXPECT_EQ(error.rfind(c.shown, 0), 0u) << error.substr(0, 200);
    EXPECT_LT(error.size(), 200u);
  }
}

TEST(Script, AFolderOrAMissingFileCannotBeRead) {
  for (const char *path : {".", "no/such/script.txt"}) {
    std::vector<Action> actions;
    std::string error;
    // A directory fails just as a missing file does, and both messages name the path and say the
    // script cannot be read.
    EXPECT_FALSE(host::parse_script(path, actions, error)) << path;
    EXPECT_NE(error.find(std::string(path) + ": cannot read the script: "), std::string::npos)
        << error;
  }
}

// A recording or a state waits an hour of game time at most between two
// lines (an hour is 65543.3 ticks), however its fine times fall.
TEST(Script, RecordedTimesAreBounded) {
  struct Case {
    const char *script;
    const char *error; // "" when it is fine
  };
  // With no line before it, the first line is measured from tick 0, so 65543 passes and 65544 does
  // not.
  const Case cases[] = {
      {"5+60000 key F1\n6 quit\n", ""}, // a fine time past the next tick's start
      {"65543 quit\n", ""},
      {"65544 quit\n", "r.txt:1: tick 65544 comes more than an hour of game time after"},
      {"1 key a\n2+60000 key b\n65546 quit\n", ""},
      {"1 key a\n2+60000 key b\n65547 quit\n", "r.txt:3: tick 65547 comes more than an hour"},
      {"4294967295 quit\n", "r.txt:1: tick 4294967295 is more than a day of game time"},
  };
  for (const Case &c : cases) {
    std::vector<Action> actions;
    std::string error;
    ASSERT_TRUE(host::parse_script_text(c.script, "r.txt", actions, error)) << error;
    // Parsing accepts every one of these; only the second pass refuses, and the expected error is
    // matched as a prefix.
    EXPECT_EQ(host::check_recorded_times(actions, "r.txt", error), *c.error == '\0') << c.script;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.script << error;
  }
}

TEST(Script, TimesMustNotDecrease) {
  struct Case {
    const char *text;
    bool ok;
  };
  const Case cases[] = {
      {"5 key a\n5 key b\n", true},
      {"5 key a\n\n4 key b\n", false},
      {"5+10 key a\n5+10 key b\n5+10.5 quit\n", true},
      {"5+10 key a\n\n5+9.99 key b\n", false},
      {"5+900000 key a\n6+1 key b\n", true}, // the next tick starts afresh
      {"5+10 key a\n\n4+20 key b\n", false},
      // A tick's plain actions may follow its fine ones: they wait for them.
      {"5+10 key a\n5 screen s.png\n5+20 quit\n", true},
      {"5+10 key a\n5 screen s.png\n5+5 quit\n", false},
  };
  for (const Case &c : cases) {
    std::vector<Action> actions;
    std::string error;
    EXPECT_EQ(host::parse_script_text(c.text, "s", actions, error), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(error.rfind("s:3: ", 0), 0u) << error;
    }
  }
}

TEST(Script, FineTimesInMicroseconds) {
  std::vector<Action> a = parse_ok("7 key Up\n"
                                   "7+0 key Up\n"
                                   "7+1000 screen a.png\n"
                                   "7+1000.5 key 0x4800\n"
                                   "8+0.0008 quit\n");
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(a[0].tick, 7u);
  // A plain tick has no fine time at all, unlike 7+0, whose fine time is zero.
  EXPECT_FALSE(a[0].after);
  EXPECT_EQ(a[1].after, pc::Time{0});
  EXPECT_EQ(a[2].after, pc::Time{1193182}); // a millisecond
  EXPECT_EQ(a[2].file, "a.png");
  EXPECT_EQ(a[3].after, pc::Time{1193779}); // 1193182 + 596.591, rounded
  EXPECT_EQ(a[4].tick, 8u);
  // 0.0008 us is about 0.95 of a step and rounds up to one.
  EXPECT_EQ(a[4].after, pc::Time{1}); // one step of the clock
}

// Four decimals name every step of the virtual clock: what the recording
// writes reads back as the very same step, with as few decimals as do.
TEST(Script, FineTimesReadBackExactly) {
  auto round_trip = [](pc::Time after) {
    std::string text = host::format_script_time({12, after});
    std::optional<host::ScriptTime> back = host::parse_script_time(text);
    return back && back->tick == 12 && back->after == after;
  };
  int wrong = 0;
  // Strides of 4999 with their two neighbours over a tick and a half, then each of the last 5000
  // steps before 1000 seconds.
  for (pc::Time after = 0; after < 3 * pc::kTickPeriod / 2; after += 4999)
    wrong += !round_trip(after) + !round_trip(after + 1) + !round_trip(after + 2);
  for (pc::Time after = 1000 * pc::kTimePerSecond - 5000; after < 1000 * pc::kTimePerSecond;
       ++after)
    wrong += !round_trip(after);
  EXPECT_EQ(wrong, 0);

  struct Case {
    host::ScriptTime time;
    const char *text;
  };
  const Case cases[] = {
      {{5, std::nullopt}, "5"},
      {{5, 0}, "5+0"},
      {{5, 1193182}, "5+1000"},
      {{5, 1}, "5+0.001"},               // 0.00084 us
      {{5, pc::kPortAccessCost}, "5+1"}, // 0.99985 us
      {{5, 119318}, "5+100"},            // 100 us is 119318.2 steps
      {{5, 119319}, "5+100.001"},
      {{5, pc::kTickPeriod}, "5+54925.401"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(host::format_script_time(c.time), c.text);
}

} // namespace
