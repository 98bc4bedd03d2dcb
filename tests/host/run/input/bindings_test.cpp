// The player's bindings, from the settings file's lines to the key word a
// key or a controller button gives in play and in text mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/run/config/options.h"
#include "host/run/config/settings.h"
#include "host/run/input/bindings.h"
#include "pc/keyboard.h"

namespace {

using host::kAlt;
using host::kCapsLock;
using host::kCtrl;
using host::kNumLock;
using host::kShift;

// The options a settings file's text gives, as a program parses them (the
// lines go through the command line's options, as exec passes them on).
host::Options options_of(const std::string &text) {
  std::vector<std::string> arguments{"KXTEST"};
  std::string error;
  EXPECT_TRUE(host::parse_settings(text, "k.conf", arguments, error)) << text << error;
  std::vector<char *> argv;
  for (std::string &argument : arguments)
    argv.push_back(argument.data());
  host::Options options;
  EXPECT_TRUE(host::parse_options(static_cast<int>(argv.size()), argv.data(), options, error))
      << text << error;
  return options;
}

uint16_t word_of(const std::optional<host::Keystroke> &key) {
  if (!key)
    return 0;
  pc::KeyModifiers held;
  held.shift = key->modifiers & kShift;
  held.ctrl = key->modifiers & kCtrl;
  held.alt = key->modifiers & kAlt;
  held.numlock = key->modifiers & kNumLock;
  held.capslock = key->modifiers & kCapsLock;
  return pc::bios_key_word(key->scan, held);
}

constexpr bool play = true, text = false;

TEST(Bindings, KeysInPlayAndInTextMode) {
  struct Case {
    const char *settings;
    bool play;
    uint16_t scan;
    uint8_t modifiers;
    uint16_t word; // 0: nothing enters
  };
  const char *fire = "key.Space = Left Ctrl, J\n";
  const Case cases[] = {
      {fire, play, 0x24, 0, 0x3920},       // J fires
      {fire, text, 0x24, 0, 0x246A},       // and types itself in a name
      {fire, text, 0x24, kShift, 0x244A},  //
      {fire, play, 0x1D, kCtrl, 0x3920},   // Left Ctrl fires
      {fire, text, 0x1D, kCtrl, 0},        // a modifier alone gives nothing
      {fire, play, 0x39, 0, 0x3920},       // the space bar still fires
      {fire, play, 0xE048, kCtrl, 0x4800}, // Ctrl held for fire: Up climbs
      {fire, text, 0xE048, kCtrl, 0},      // in text mode Ctrl+Up: no word
      {fire, play, 0xE01D, kCtrl, 0},      // Right Ctrl is not bound
      {"", play, 0x24, 0, 0x246A},         // no bindings: every key itself
      {"key.Up = W\nkey.Down = S\n", play, 0x11, 0, 0x4800},
      {"key.Up = W\nkey.Down = S\n", play, 0x1F, 0, 0x5000},
      {"key.Up = W\nkey.Down = S\n", text, 0x11, kShift, 0x1157},
      {"key.Up = W\nkey.Down = S\n", play, 0xE048, 0, 0x4800},
      {"key.P = F9, -P\n", play, 0x19, 0, 0},      // P taken away: no pause by mistake
      {"key.P = F9, -P\n", play, 0x43, 0, 0x1970}, // F9 pauses
      {"key.P = F9, -P\n", text, 0x19, 0, 0x1970},
      {"key.esc = -ESCAPE\n", play, 0x01, 0, 0}, // names in any case
      {"key.Up = keypad 8\n", play, 0x48, kNumLock, 0x4800},
      {"key.Up = keypad 8\n", text, 0x48, kNumLock, 0x4838},
      {"key.Up = Down\nkey.Down = Up\n", play, 0xE050, 0, 0x4800}, // swapped
      {"key.Up = Down\nkey.Down = Up\n", play, 0xE048, 0, 0x5000},
      {"key.Home = Left Shift\n", play, 0x2A, kShift, 0x4700},
      {"key.Home = Left Shift\n", play, 0x1E, kShift, 0x1E61}, // Shift is a game key
      {"key.Enter = /\nkey.PgUp = Right Alt\n", play, 0x35, 0, 0x1C0D},
      {"key.Enter = /\nkey.PgUp = Right Alt\n", play, 0xE038, kAlt, 0x4900},
      {"key.Space = hold J\n", play, 0x24, 0, 0x3920}, // fires at its press too
      {"key.Space = hold J\n", text, 0x24, 0, 0x246A},
  };
  for (const Case &c : cases) {
    host::Options options = options_of(c.settings);
    host::Keystroke pressed;
    pressed.scan = c.scan;
    pressed.modifiers = c.modifiers;
    EXPECT_EQ(word_of(options.bindings.key(pressed, c.play)), c.word)
        << c.settings << (c.play ? "in play" : "in text mode") << ", scan " << std::hex << c.scan;
  }
}

TEST(Bindings, ButtonsKeepTheirOwnMappingOutOfPlay) {
  struct Case {
    const char *settings;
    bool play;
    const char *button;
    uint16_t word;
  };
  const Case cases[] = {
      {"", play, "a", 0x3920},
      {"", text, "b", 0x1C0D},
      {"", play, "start", 0x1970},
      {"", play, "back", 0x011B},
      {"", play, "leftshoulder", 0x4700},
      {"", play, "rightshoulder", 0x4900},
      {"", play, "dpup", 0x4800},
      {"", play, "dpright", 0x4D00},
      {"", play, "x", 0},
      {"", play, "guide", 0},
      {"button.Space = x\n", play, "x", 0x3920},
      {"button.Space = x\n", text, "x", 0},
      {"button.Space = x\n", play, "a", 0x3920},
      {"button.Space = x, -a\n", play, "a", 0},
      {"button.Space = x, -a\n", text, "a", 0x3920},
      {"button.Enter = a\nbutton.Space = y\n", play, "a", 0x1C0D},
      {"button.Enter = a\nbutton.Space = y\n", text, "a", 0x3920},
      {"button.Up = Y\n", play, "y", 0x4800},
  };
  for (const Case &c : cases) {
    host::Options options = options_of(c.settings);
    int button = host::button_of_name(c.button);
    ASSERT_GE(button, 0) << c.button;
    EXPECT_EQ(word_of(options.bindings.button(button, c.play, 0)), c.word)
        << c.settings << (c.play ? "in play, " : "in text mode, ") << c.button;
  }
}

TEST(Bindings, ABadBindingIsNamedWithItsFileAndLine) {
  struct Case {
    const char *text;
    const char *error;
  };
  const Case cases[] = {
      {"key.Space = Lft Ctrl\n",
       "k.conf:1: unknown key 'Lft Ctrl' (names as SDL gives them: J, Left Ctrl, Space ...)"},
      {"key.Space = Left GUI\n", "k.conf:1: unknown key 'Left GUI'"},
      {"key.Space = !\n", "k.conf:1: unknown key '!'"},
      {"key.Fire = J\n", "k.conf:1: unknown game key 'Fire' (Up, Down, Left, Right, Home, "
                         "PgUp, Space, Enter, Esc or P)"},
      {"key.Space = J\n\nkey.Up = I, j\n", "k.conf:3: key 'j' is bound to Space and to Up"},
      {"button.Space = x\nbutton.Enter = X\n",
       "k.conf:2: button 'X' is bound to Space and to Enter"},
      {"button.Space = a\nbutton.Enter = a\n",
       "k.conf:2: button 'a' is bound to Space and to Enter"},
      {"button.Space = z\n", "k.conf:1: unknown button 'z' (names as SDL gives them: a, x, "
                             "leftshoulder ...)"},
      {"key.Space = -J\n", "k.conf:1: '-J' takes away only Space's own key"},
      {"key.Up = hold W\n", "k.conf:1: 'hold' binds only Space's keys and buttons"},
      {"key.Space = -hold Space\n", "k.conf:1: 'hold' binds only Space's keys and buttons"},
      {"key.Space = hold\n", "k.conf:1: unknown key 'hold'"},
      {"button.Up = -a\n", "k.conf:1: '-a' takes away only Up's own button"},
      {"key.Space = J,, K\n", "k.conf:1: an empty name in the list of key.Space"},
      {"key.Space =\n", "k.conf:1: an empty name in the list of key.Space"},
      {"keys.Space = J\n", "k.conf:1: unknown setting 'keys.Space'"},
      // The host's own keys would still save, load or take a screenshot.
      {"key.Space = F2\n", "k.conf:1: key 'F2' is the host's"},
      {"key.Up = W, f12\n", "k.conf:1: key 'f12' is the host's"},
      {"key.P = F8\n", "k.conf:1: key 'F8' is the host's"},
      {"key.P = F11\n", "k.conf:1: key 'F11' is the host's"},
      // A binding is a line of its own, checked against the others.
      {"bind = key.Space=J\n", "k.conf:1: unknown setting 'bind'"},
      {"key.Up = J\nbind = key.Space=J\n", "k.conf:2: unknown setting 'bind'"},
  };
  for (const Case &c : cases) {
    std::vector<std::string> options;
    std::string error;
    EXPECT_FALSE(host::parse_settings(c.text, "k.conf", options, error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
  // The same key twice for one game key, or its own key named too, is fine.
  std::vector<std::string> options;
  std::string error;
  EXPECT_TRUE(
      host::parse_settings("key.Space = J, j, Space\nkey.Space = K\n", "k.conf", options, error))
      << error;
  EXPECT_EQ(options,
            (std::vector<std::string>{"--bind=key.Space=J, j, Space", "--bind=key.Space=K"}));
}

// `hold` marks the names it stands before, in any case, and no others.
TEST(Bindings, HoldMarksTheKeysAndButtonsThatFireWhileHeld) {
  host::Options options =
      options_of("key.Space = HOLD  Left Ctrl, J\nbutton.Space = hold x\nkey.Space = Hold Space\n");
  const host::Bindings &bindings = options.bindings;
  EXPECT_TRUE(bindings.holds_fire_key(0x1D));
  EXPECT_TRUE(bindings.holds_fire_key(0x39)); // its own key, held
  EXPECT_FALSE(bindings.holds_fire_key(0x24));
  EXPECT_TRUE(bindings.holds_fire_button(host::button_of_name("x")));
  EXPECT_FALSE(bindings.holds_fire_button(host::button_of_name("a")));
  EXPECT_FALSE(options_of("key.Space = J\n").bindings.holds_fire_key(0x24));
}

// On the command line a bad binding says what is wrong with it.
TEST(Bindings, ABadBindOptionSaysWhy) {
  std::vector<std::string> arguments{"KXTEST", "--bind", "key.Up=J", "--bind=key.Space=j"};
  std::vector<char *> argv;
  for (std::string &argument : arguments)
    argv.push_back(argument.data());
  host::Options options;
  std::string error;
  EXPECT_FALSE(host::parse_options(int(argv.size()), argv.data(), options, error));
  EXPECT_EQ(error,
            "bad value 'key.Space=j' for option --bind: key 'j' is bound to Up and to Space");
}

} // namespace
