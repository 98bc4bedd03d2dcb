#include "host/run/input/name_strip.h"

#include <algorithm>
#include <array>
#include <string>

#include "host/run/input/key_names.h"
#include "pc/machine.h"
#include "pc/video.h"

namespace host {

namespace {

// What a name takes, a row at a time (up and down change rows); each a key
// of the US keyboard.
constexpr std::array<const char *, 3> kRows = {
    " ABCDEFGHIJKLMNOPQRSTUVWXYZ",
    " abcdefghijklmnopqrstuvwxyz",
    " 0123456789.,-'!?&+/()#*",
};
constexpr uint8_t kSpaceShown = 0xFA; // a middle dot: a blank cell would not show
constexpr const char *kHint = "\x1B\x1A pick  \x18\x19 row  A type  X delete  Start done";

// SDL's game controller buttons.
enum Button { a = 0, b = 1, x = 2, start = 6, up = 11, down = 12, left = 13, right = 14 };

} // namespace

bool wants_text() {
  return !pc::video::shows_graphics() && pc::scan_out().text.cursor_visible;
}

void NameStrip::show() {
  std::string row = kRows[size_t(row_)];
  std::replace(row.begin(), row.end(), ' ', static_cast<char>(kSpaceShown));
  view_ = {row, column_, kHint};
}

NameStrip::Press NameStrip::press(int button, uint8_t locks) {
  Press press;
  press.taken = true;
  int columns = static_cast<int>(std::string(kRows[size_t(row_)]).size());
  int rows = static_cast<int>(kRows.size());
  switch (button) {
  case left:
    column_ = (column_ + columns - 1) % columns;
    break;
  case right:
    column_ = (column_ + 1) % columns;
    break;
  case up:
  case down:
    row_ = (row_ + (button == up ? rows - 1 : 1)) % rows;
    column_ = std::min(column_, static_cast<int>(std::string(kRows[size_t(row_)]).size()) - 1);
    break;
  case a:
    press.key = keystroke_for_character(kRows[size_t(row_)][column_]);
    break;
  case x:
    press.key = keystroke_for_name("Backspace");
    break;
  case start:
    press.key = keystroke_for_name("Enter");
    break;
  default:
    press.taken = false; // B, Back and the others keep their own keys
    return press;
  }
  if (press.key) {
    // The lock states as the keyboard has them; Caps Lock turns Shift
    // round for a letter, so that the character typed is the one picked.
    char c = kRows[size_t(row_)][column_];
    bool letter = button == a && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    press.key->modifiers |= locks & (kNumLock | kCapsLock);
    if (letter && (locks & kCapsLock))
      press.key->modifiers ^= kShift;
  }
  show();
  return press;
}

} // namespace host
