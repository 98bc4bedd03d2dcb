// A key the host's keyboard (or a script) presses: an XT (set 1) scan code,
// the grey keys of the enhanced keyboard as 0xE0xx, with the modifiers
// held; or a BIOS key word given as it is.
#pragma once
#include <cstdint>
#include <optional>

namespace host {

enum Modifier : uint8_t { kShift = 1, kCtrl = 2, kAlt = 4, kNumLock = 8, kCapsLock = 16 };

struct Keystroke {
  bool raw = false; // `word` goes into the BIOS buffer as it is
  uint16_t word = 0;
  uint16_t scan = 0; // otherwise: the key pressed, through the BIOS translation
  uint8_t modifiers = 0;

  bool operator==(const Keystroke &) const = default;
};

// The BIOS key word the keystroke gives; nothing for a key that gives none
// (a Shift pressed alone).
std::optional<uint16_t> key_word(const Keystroke &keystroke);

// Puts the keystroke into the machine's BIOS buffer. Returns the key word
// that entered, or nothing when the key gives none or the full buffer
// dropped it.
std::optional<uint16_t> press(const Keystroke &keystroke);

} // namespace host
