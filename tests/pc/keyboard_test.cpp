// The BIOS keyboard: key words as INT 16h function 00h returns them, and the
// buffer of 15 keystrokes.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

// Each set names only the flags it turns on; every other modifier stays false, so kNone is a key
// pressed with no modifier at all.
constexpr pc::KeyModifiers kNone{};
constexpr pc::KeyModifiers kShift{.shift = true};
constexpr pc::KeyModifiers kCtrl{.ctrl = true};
constexpr pc::KeyModifiers kAlt{.alt = true};
constexpr pc::KeyModifiers kNumLock{.numlock = true};
constexpr pc::KeyModifiers kCaps{.capslock = true};
constexpr pc::KeyModifiers kCapsShift{.shift = true, .capslock = true};
constexpr pc::KeyModifiers kNumLockShift{.shift = true, .numlock = true};

// A key word holds the scan code in its high byte and the character in its low byte: "a" is scan
// 0x1E and ASCII 0x61, giving 0x1E61, while keys with no character, such as Shift+F1 (0x5400),
// keep a zero low byte. A word of 0 means the key yields no keystroke.
TEST(Keyboard, KeyWords) {
  struct Case {
    const char *what;
    // Wide enough for the grey keys, whose E0 prefix rides in the high byte, as in 0xE048.
    uint16_t scan;
    pc::KeyModifiers modifiers;
    uint16_t word;
  };
  const Case cases[] = {
      {"Up", 0x48, kNone, 0x4800},
      {"Down", 0x50, kNone, 0x5000},
      {"Left", 0x4B, kNone, 0x4B00},
      {"Right", 0x4D, kNone, 0x4D00},
      {"Home", 0x47, kNone, 0x4700},
      {"PgUp", 0x49, kNone, 0x4900},
      {"End", 0x4F, kNone, 0x4F00},
      {"PgDn", 0x51, kNone, 0x5100},
      {"Ins", 0x52, kNone, 0x5200},
      {"Del", 0x53, kNone, 0x5300},
      {"Enter", 0x1C, kNone, 0x1C0D},
      {"Esc", 0x01, kNone, 0x011B},
      {"Space", 0x39, kNone, 0x3920},
      {"Backspace", 0x0E, kNone, 0x0E08},
      {"Tab", 0x0F, kNone, 0x0F09},
      {"F1", 0x3B, kNone, 0x3B00},
      {"F10", 0x44, kNone, 0x4400},
      {"Shift+F1", 0x3B, kShift, 0x5400},
      {"a", 0x1E, kNone, 0x1E61},
      {"Shift+a", 0x1E, kShift, 0x1E41},
      {"CapsLock a", 0x1E, kCaps, 0x1E41},
      {"CapsLock Shift+a", 0x1E, kCapsShift, 0x1E61},
      {"CapsLock 1", 0x02, kCaps, 0x0231},
      {"p", 0x19, kNone, 0x1970},
      {"Shift+p", 0x19, kShift, 0x1950},
      {"1", 0x02, kNone, 0x0231},
      {"Shift+1", 0x02, kShift, 0x0221},
      {"0", 0x0B, kNone, 0x0B30},
      {"Shift+/", 0x35, kShift, 0x353F},
      {"Shift+2", 0x03, kShift, 0x0340},
      {"Ctrl+a", 0x1E, kCtrl, 0x1E01},
      {"Ctrl+z", 0x2C, kCtrl, 0x2C1A},
      {"Ctrl+[", 0x1A, kCtrl, 0x1A1B},
      {"Ctrl+Enter", 0x1C, kCtrl, 0x1C0A},
      {"Ctrl+Left", 0x4B, kCtrl, 0x7300},
      {"Ctrl+Right", 0x4D, kCtrl, 0x7400},
      {"Ctrl+Home", 0x47, kCtrl, 0x7700},
      {"Ctrl+PgUp", 0x49, kCtrl, 0x8400},
      {"Alt+x", 0x2D, kAlt, 0x2D00},
      {"Alt+1", 0x02, kAlt, 0x7800},
      // The keypad gives digits under NumLock XOR Shift.
      {"NumLock keypad 8", 0x48, kNumLock, 0x4838},
      {"Shift keypad 8", 0x48, kShift, 0x4838},
      {"NumLock Shift keypad 8", 0x48, kNumLockShift, 0x4800},
      {"NumLock keypad 4", 0x4B, kNumLock, 0x4B34},
      {"NumLock keypad 7", 0x47, kNumLock, 0x4737},
      {"NumLock keypad 9", 0x49, kNumLock, 0x4939},
      {"NumLock keypad .", 0x53, kNumLock, 0x532E},
      // The grey keys never do, and function 00h hides their E0.
      {"grey Up", 0xE048, kNone, 0x4800},
      {"NumLock grey Up", 0xE048, kNumLock, 0x4800},
      {"Shift grey Left", 0xE04B, kShift, 0x4B00},
      {"NumLock grey Home", 0xE047, kNumLock, 0x4700},
      {"NumLock grey PgUp", 0xE049, kNumLock, 0x4900},
      {"keypad Enter", 0xE01C, kNone, 0x1C0D},
      // Keys that give no word.
      {"Left Shift", 0x2A, kShift, 0},
      {"keypad 5", 0x4C, kNone, 0},
      {"Ctrl+1", 0x02, kCtrl, 0},
  };
  // The case name is streamed into the failure message, so a mismatch points at the key that
  // broke.
  for (const Case &c : cases)
    EXPECT_EQ(pc::bios_key_word(c.scan, c.modifiers), c.word) << c.what;
}

// Fifteen words fill the buffer; the sixteenth is refused whether it comes as a ready word through
// key_arrive or as a scan code through key_press, and the count stays 15.
TEST(Keyboard, BufferHoldsFifteenKeystrokes) {
  FakeHost host;
  pc::power_on(pc::MachineConfig{}, &host);
  for (uint16_t i = 0; i < 15; ++i)
    EXPECT_TRUE(pc::key_arrive(static_cast<uint16_t>(0x1E61 + i)));
  EXPECT_FALSE(pc::key_arrive(0x011B));
  EXPECT_FALSE(pc::key_press(0x01, {}));
  EXPECT_EQ(pc::keys_waiting(), 15);

  uint16_t word = 0;
  // bios_key_waiting reports the word at the front through its reference argument.
  ASSERT_TRUE(pc::bios_key_waiting(word));
  EXPECT_EQ(word, 0x1E61);
  EXPECT_EQ(pc::keys_waiting(), 15); // function 01h does not take it
  // Words come out first in, first out: 0x1E61 through 0x1E6F.
  for (uint16_t i = 0; i < 15; ++i)
    EXPECT_EQ(pc::bios_read_key(), 0x1E61 + i);
  EXPECT_FALSE(pc::bios_key_waiting(word));

  // Room again after reading.
  EXPECT_TRUE(pc::key_press(0x1C, {}));
  EXPECT_EQ(pc::bios_read_key(), 0x1C0D);
}

// bios_read_key keeps halting until on_tick presses Space (scan 0x39, word 0x3920) during tick 3;
// on_key_wait checks that the machine reports itself halted for a key while it waits.
TEST(Keyboard, ReadKeyHaltsUntilAKeystrokeArrives) {
  FakeHost host;
  pc::power_on(pc::MachineConfig{}, &host);
  bool waiting_seen = false;
  host.on_key_wait = [&] { waiting_seen = pc::halted_for_key(); };
  host.on_tick = [](uint32_t tick) {
    if (tick == 3)
      pc::key_press(0x39, {});
  };
  // Interrupts are off on entry, yet ticks must still reach the hooks for the key to arrive; sti
  // afterwards restores the state for the rest of the run.
  pc::cli(); // the keyboard service enables interrupts while it waits
  EXPECT_EQ(pc::bios_read_key(), 0x3920);
  EXPECT_TRUE(waiting_seen);
  EXPECT_FALSE(pc::halted_for_key());
  EXPECT_EQ(pc::ticks(), 3u);
  // One wait for each of ticks 1 to 3, the last of which brings the key.
  EXPECT_EQ(host.key_waits, 3);
  pc::sti();
}

} // namespace
