// The keyboard as the BIOS presents it: the keyboard interrupt's translation
// of a physical key (XT set-1 scan code, the enhanced keyboard's grey keys as
// 0xE0xx) and the held modifiers into the key word INT 16h function 00h
// returns, and the BIOS buffer of 15 keystrokes.
#pragma once
#include <cstdint>

namespace pc {

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool numlock = false;
  bool capslock = false;
};

// The key word the BIOS stores for this key, or 0 when it stores none
// (modifier keys, and combinations function 00h does not report).
uint16_t bios_key_word(uint16_t scan_code, KeyModifiers modifiers);

// A key pressed (or repeated by the typematic): its key word enters the
// buffer. Returns false when the key gives no word or the buffer is full.
bool key_press(uint16_t scan_code, KeyModifiers modifiers);

namespace keyboard {

constexpr int kBufferSize = 15;

void reset();
// A key word enters the buffer; false when it is full (the keystroke is
// dropped).
bool arrive(uint16_t word);
int waiting();
bool take(uint16_t &word);
bool peek(uint16_t &word);
// Counts every keystroke that reached the buffer, so a halt can tell that
// the keyboard interrupt was served.
uint32_t arrivals();

} // namespace keyboard
} // namespace pc
