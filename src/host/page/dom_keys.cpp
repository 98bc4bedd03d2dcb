/*
 * Maps a KeyboardEvent.code to an XT set-1 scan code. Letters are found by their position in a row
 * string, digits and F1 to F10 are computed, and every other key is looked up in a table. Codes it
 * does not know give 0.
 */
#include "host/page/dom_keys.h"

#include <algorithm>

namespace host {

namespace {

// One table entry: the code string and its scan code, with 0xE0 in the high byte for grey keys.
struct DomKey {
  std::string_view code;
  uint16_t scan;
};

// Letters, digits and F1..F10 are worked out; these are the rest.
constexpr DomKey kDomKeys[] = {
    {"Escape", 0x01},
    {"Minus", 0x0C},
    {"Equal", 0x0D},
    {"Backspace", 0x0E},
    {"Tab", 0x0F},
    {"BracketLeft", 0x1A},
    {"BracketRight", 0x1B},
    {"Enter", 0x1C},
    {"ControlLeft", 0x1D},
    {"Semicolon", 0x27},
    {"Quote", 0x28},
    {"Backquote", 0x29},
    {"ShiftLeft", 0x2A},
    {"Backslash", 0x2B},
    {"IntlBackslash", 0x2B},
    {"Comma", 0x33},
    {"Period", 0x34},
    {"Slash", 0x35},
    {"ShiftRight", 0x36},
    {"NumpadMultiply", 0x37},
    {"AltLeft", 0x38},
    {"Space", 0x39},
    {"CapsLock", 0x3A},
    {"NumLock", 0x45},
    {"ScrollLock", 0x46},
    {"Numpad7", 0x47},
    {"Numpad8", 0x48},
    {"Numpad9", 0x49},
    {"NumpadSubtract", 0x4A},
    {"Numpad4", 0x4B},
    {"Numpad5", 0x4C},
    {"Numpad6", 0x4D},
    {"NumpadAdd", 0x4E},
    {"Numpad1", 0x4F},
    {"Numpad2", 0x50},
    {"Numpad3", 0x51},
    {"Numpad0", 0x52},
    {"NumpadDecimal", 0x53},
    {"F11", 0x57},
    {"F12", 0x58},
    {"NumpadEnter", 0xE01C},
    {"ControlRight", 0xE01D},
    {"NumpadDivide", 0xE035},
    {"AltRight", 0xE038},
    {"Home", 0xE047},
    {"ArrowUp", 0xE048},
    {"PageUp", 0xE049},
    {"ArrowLeft", 0xE04B},
    {"ArrowRight", 0xE04D},
    {"End", 0xE04F},
    {"ArrowDown", 0xE050},
    {"PageDown", 0xE051},
    {"Insert", 0xE052},
    {"Delete", 0xE053},
};

// The US layout's letter rows, by scan code from 0x10.
constexpr std::string_view kLetterRows = "QWERTYUIOP....ASDFGHJKL.....ZXCVBNM";

} // namespace

// A letter's scan code is 0x10 plus its place in kLetterRows: "KeyA" finds 'A' at index 14, which
// gives 0x1E. The dots stand for scan codes that are not letters, so "Key." is refused.
uint16_t xt_scan_code_of_dom_code(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key") {
    size_t at = kLetterRows.find(code[3]);
    return at == std::string_view::npos || code[3] == '.' ? 0 : static_cast<uint16_t>(0x10 + at);
  }
  // Digit1 to Digit9 give 0x02 to 0x0A; Digit0 comes after 9 on the row and gives 0x0B.
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
    return code[5] == '0' ? 0x0B : static_cast<uint16_t>(0x02 + (code[5] - '1'));
  // F1 to F9 give 0x3B to 0x43, and F10 gives 0x44. F11 and F12 are not in this range, so they
  // drop through to the table.
  if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F') {
    std::string_view number = code.substr(1);
    if (number == "10")
      return 0x44;
    if (number.size() == 1 && number[0] >= '1' && number[0] <= '9')
      return static_cast<uint16_t>(0x3B + (number[0] - '1'));
  }
  auto found = std::find_if(std::begin(kDomKeys), std::end(kDomKeys),
                            [code](const DomKey &key) { return key.code == code; });
  return found == std::end(kDomKeys) ? 0 : found->scan;
}

} // namespace host
