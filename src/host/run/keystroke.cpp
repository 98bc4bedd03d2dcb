/*
 * Puts a keystroke into the machine's BIOS buffer in one step. A raw word goes as it is; any other
 * keystroke is translated by pc::bios_key_word with its modifiers. The word enters only when
 * pc::key_arrive takes it.
 */
#include "host/run/keystroke.h"

#include "pc/keyboard.h"
#include "pc/machine.h"

namespace host {

std::optional<uint16_t> press(const Keystroke &keystroke) {
  uint16_t word = keystroke.word;
  if (!keystroke.raw) {
    pc::KeyModifiers held;
    held.shift = keystroke.modifiers & kShift;
    held.ctrl = keystroke.modifiers & kCtrl;
    held.alt = keystroke.modifiers & kAlt;
    held.numlock = keystroke.modifiers & kNumLock;
    held.capslock = keystroke.modifiers & kCapsLock;
    word = pc::bios_key_word(keystroke.scan, held);
    if (word == 0)
      return std::nullopt;
  }
  // The zero check covers translated keys only: a raw word of 0 still goes to key_arrive.
  if (!pc::key_arrive(word))
    return std::nullopt;
  return word;
}

} // namespace host
