/*
 * Turns a keystroke into its BIOS key word and hands that word to the machine. key_word passes a
 * raw word through, or maps the modifier bits onto pc::KeyModifiers for pc::bios_key_word. press
 * feeds the result to pc::key_arrive.
 */
#include "host/run/input/keystroke.h"

#include "pc/keyboard.h"
#include "pc/machine.h"

namespace host {

std::optional<uint16_t> key_word(const Keystroke &keystroke) {
  if (keystroke.raw)
    return keystroke.word;
  pc::KeyModifiers held;
  held.shift = keystroke.modifiers & kShift;
  held.ctrl = keystroke.modifiers & kCtrl;
  held.alt = keystroke.modifiers & kAlt;
  held.numlock = keystroke.modifiers & kNumLock;
  held.capslock = keystroke.modifiers & kCapsLock;
  uint16_t word = pc::bios_key_word(keystroke.scan, held);
  // Zero is the translation's answer for a key with no word.
  if (word == 0)
    return std::nullopt;
  return word;
}

std::optional<uint16_t> press(const Keystroke &keystroke) {
  std::optional<uint16_t> word = key_word(keystroke);
  if (!word || !pc::key_arrive(*word))
    return std::nullopt;
  return *word;
}

} // namespace host
