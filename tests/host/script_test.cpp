/*
 * Tests how script text becomes a list of Actions, each holding its tick, its source line and a
 * kind such as keys, screen, text, state or quit. Named keys and typed characters become scan
 * codes, with a shift modifier where the character needs one. A 0x word is kept whole instead. An
 * error begins with "file:line: ", and ticks may repeat but never go back.
 */
#include <gtest/gtest.h>

#include "host/script.h"

namespace {

using host::Action;
using host::Keystroke;

// A failed parse fails the test and prints the error, but the actions parsed so far are still
// returned.
std::vector<Action> parse_ok(const std::string &text) {
  std::vector<Action> actions;
  std::string error;
  EXPECT_TRUE(host::parse_script_text(text, "s.txt", actions, error)) << error;
  return actions;
}

// Named keys and characters come out in this form: false, zero, the scan code and the modifiers. A
// 0x word instead gives true, the word, no scan code and no modifiers.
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
  // Nine lines, less one comment and one blank, leave seven actions.
  ASSERT_EQ(a.size(), 7u);
  EXPECT_EQ(a[0].kind, Action::Kind::keys);
  EXPECT_EQ(a[0].tick, 0u);
  EXPECT_EQ(a[0].line, 3);
  // Up and Down map to 0xE0-prefixed codes, unlike Enter, Esc, Space and F10.
  EXPECT_EQ(a[0].keys, (std::vector<Keystroke>{scan(0xE048),
                                               scan(0xE050),
                                               scan(0x1C),
                                               scan(0x01),
                                               scan(0x39),
                                               scan(0x44),
                                               {true, 0x4D00, 0, 0}}));
  // "P" and "?" carry kShift, while "p" and "1" need none.
  EXPECT_EQ(a[1].keys, (std::vector<Keystroke>{scan(0x19, host::kShift), scan(0x35, host::kShift),
                                               scan(0x19), scan(0x02)}));
  // The space in "a B!" types as the Space scan code, and "B" and "!" carry shift.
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
      "x key Up",    "10 jump", "10 key Up Sideways", "10 key",          "10 type", "10 screen",
      "10 quit now", "-1 quit", "10 key 0x12345",     "10 type caf\xE9", "10",
  };
  for (const char *line : cases) {
    std::vector<Action> actions;
    std::string error;
    std::string text = "# header\n5 key Enter\n" + std::string(line) + "\n";
    EXPECT_FALSE(host::parse_script_text(text, "s.txt", actions, error)) << line;
    EXPECT_EQ(error.rfind("s.txt:3: ", 0), 0u) << error;
  }
}

TEST(Script, TicksMustNotDecrease) {
  std::vector<Action> actions;
  std::string error;
  EXPECT_TRUE(host::parse_script_text("5 key a\n5 key b\n", "s", actions, error));
  actions.clear();
  EXPECT_FALSE(host::parse_script_text("5 key a\n\n4 key b\n", "s", actions, error));
  EXPECT_EQ(error.rfind("s:3: ", 0), 0u) << error;
}

} // namespace
