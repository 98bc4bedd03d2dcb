/*
 * Turns a physical key and the held modifiers into the word the BIOS stores, then queues it in a
 * 15-slot ring buffer. bios_key_word finds the key's row in a fixed table and picks a column: Alt
 * first, then Ctrl, then Shift, with Shift inverted by CapsLock for letters and by NumLock for
 * keypad keys. key_press passes any nonzero word to keyboard::arrive. take and peek read from the
 * head, and arrivals counts every word that was stored.
 */
#include "pc/keyboard.h"

#include <array>

namespace pc {
namespace {

// One key of the keyboard and the word it gives in each shift state; 0 means
// the BIOS stores nothing for that combination.
struct KeyRow {
  // The set-1 scan code, or 0xE0 in the high byte for a grey key.
  uint16_t scan;
  // A zero column means that combination stores nothing.
  uint16_t normal, shift, ctrl, alt;
};

// The scan code goes in the high byte and the ASCII code in the low byte.
constexpr uint16_t letter(uint16_t scan, char lower) {
  return static_cast<uint16_t>(scan << 8 | static_cast<uint8_t>(lower));
}
// For 'q' at 0x10 this gives 0x1071, 0x1051, Ctrl 0x1011 ('q' - 0x60) and Alt 0x1000, with no
// character.
constexpr KeyRow letter_row(uint16_t scan, char lower) {
  return {scan, letter(scan, lower), letter(scan, static_cast<char>(lower - 0x20)),
          letter(scan, static_cast<char>(lower - 0x60)), static_cast<uint16_t>(scan << 8)};
}
// n counts from 0 for F1: 0x3B00, Shift 0x5400, Ctrl 0x5E00, Alt 0x6800; F10 (n = 9) gives scan
// 0x44 and Alt 0x7100.
constexpr KeyRow function_row(int n) { // F1..F10
  return {static_cast<uint16_t>(0x3B + n), static_cast<uint16_t>((0x3B + n) << 8),
          static_cast<uint16_t>((0x54 + n) << 8), static_cast<uint16_t>((0x5E + n) << 8),
          static_cast<uint16_t>((0x68 + n) << 8)};
}

// The table is searched in order, so a scan code missing from it gives 0.
constexpr KeyRow kKeys[] = {
    {0x01, 0x011B, 0x011B, 0x011B, 0},
    {0x02, 0x0231, 0x0221, 0, 0x7800},
    {0x03, 0x0332, 0x0340, 0x0300, 0x7900},
    {0x04, 0x0433, 0x0423, 0, 0x7A00},
    {0x05, 0x0534, 0x0524, 0, 0x7B00},
    {0x06, 0x0635, 0x0625, 0, 0x7C00},
    {0x07, 0x0736, 0x075E, 0x071E, 0x7D00},
    {0x08, 0x0837, 0x0826, 0, 0x7E00},
    {0x09, 0x0938, 0x092A, 0, 0x7F00},
    {0x0A, 0x0A39, 0x0A28, 0, 0x8000},
    {0x0B, 0x0B30, 0x0B29, 0, 0x8100},
    {0x0C, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {0x0D, 0x0D3D, 0x0D2B, 0, 0x8300},
    {0x0E, 0x0E08, 0x0E08, 0x0E7F, 0},
    {0x0F, 0x0F09, 0x0F00, 0, 0},
    letter_row(0x10, 'q'),
    letter_row(0x11, 'w'),
    letter_row(0x12, 'e'),
    letter_row(0x13, 'r'),
    letter_row(0x14, 't'),
    letter_row(0x15, 'y'),
    letter_row(0x16, 'u'),
    letter_row(0x17, 'i'),
    letter_row(0x18, 'o'),
    letter_row(0x19, 'p'),
    {0x1A, 0x1A5B, 0x1A7B, 0x1A1B, 0},
    {0x1B, 0x1B5D, 0x1B7D, 0x1B1D, 0},
    {0x1C, 0x1C0D, 0x1C0D, 0x1C0A, 0},
    letter_row(0x1E, 'a'),
    letter_row(0x1F, 's'),
    letter_row(0x20, 'd'),
    letter_row(0x21, 'f'),
    letter_row(0x22, 'g'),
    letter_row(0x23, 'h'),
    letter_row(0x24, 'j'),
    letter_row(0x25, 'k'),
    letter_row(0x26, 'l'),
    {0x27, 0x273B, 0x273A, 0, 0},
    {0x28, 0x2827, 0x2822, 0, 0},
    {0x29, 0x2960, 0x297E, 0, 0},
    {0x2B, 0x2B5C, 0x2B7C, 0x2B1C, 0},
    letter_row(0x2C, 'z'),
    letter_row(0x2D, 'x'),
    letter_row(0x2E, 'c'),
    letter_row(0x2F, 'v'),
    letter_row(0x30, 'b'),
    letter_row(0x31, 'n'),
    letter_row(0x32, 'm'),
    {0x33, 0x332C, 0x333C, 0, 0},
    {0x34, 0x342E, 0x343E, 0, 0},
    {0x35, 0x352F, 0x353F, 0, 0},
    {0x37, 0x372A, 0x372A, 0x7200, 0},
    {0x39, 0x3920, 0x3920, 0x3920, 0x3920},
    function_row(0),
    function_row(1),
    function_row(2),
    function_row(3),
    function_row(4),
    function_row(5),
    function_row(6),
    function_row(7),
    function_row(8),
    function_row(9),
    // Keypad: the shift column is the digit, chosen by NumLock XOR Shift.
    {0x47, 0x4700, 0x4737, 0x7700, 0},
    {0x48, 0x4800, 0x4838, 0, 0},
    {0x49, 0x4900, 0x4939, 0x8400, 0},
    {0x4A, 0x4A2D, 0x4A2D, 0, 0},
    {0x4B, 0x4B00, 0x4B34, 0x7300, 0},
    {0x4C, 0, 0x4C35, 0, 0},
    {0x4D, 0x4D00, 0x4D36, 0x7400, 0},
    {0x4E, 0x4E2B, 0x4E2B, 0, 0},
    {0x4F, 0x4F00, 0x4F31, 0x7500, 0},
    {0x50, 0x5000, 0x5032, 0, 0},
    {0x51, 0x5100, 0x5133, 0x7600, 0},
    {0x52, 0x5200, 0x5230, 0, 0},
    {0x53, 0x5300, 0x532E, 0, 0},
    // Grey keys of the enhanced keyboard: function 00h reports them without
    // their E0 prefix, and Shift and NumLock do not change them.
    {0xE01C, 0x1C0D, 0x1C0D, 0x1C0A, 0},
    {0xE035, 0x352F, 0x352F, 0, 0},
    {0xE047, 0x4700, 0x4700, 0x7700, 0},
    {0xE048, 0x4800, 0x4800, 0, 0},
    {0xE049, 0x4900, 0x4900, 0x8400, 0},
    {0xE04B, 0x4B00, 0x4B00, 0x7300, 0},
    {0xE04D, 0x4D00, 0x4D00, 0x7400, 0},
    {0xE04F, 0x4F00, 0x4F00, 0x7500, 0},
    {0xE050, 0x5000, 0x5000, 0, 0},
    {0xE051, 0x5100, 0x5100, 0x7600, 0},
    {0xE052, 0x5200, 0x5200, 0, 0},
    {0xE053, 0x5300, 0x5300, 0, 0},
};

// Tested on the normal column's low byte, so only the 26 letter rows qualify for CapsLock.
bool is_letter(const KeyRow &row) {
  uint8_t c = row.normal & 0xFF;
  return c >= 'a' && c <= 'z';
}

// Keypad minus (0x4A) and plus (0x4E) give the same word whatever the shift, so NumLock is not
// applied; the grey 0xE0xx codes fall outside this range.
bool is_keypad(uint16_t scan) {
  return scan >= 0x47 && scan <= 0x53 && scan != 0x4A && scan != 0x4E;
}

// The BIOS buffer: a ring of 16 words that holds at most 15.
std::array<uint16_t, keyboard::kBufferSize + 1> g_buffer{};
// g_head == g_tail means empty; g_tail is the next slot to write.
int g_head = 0, g_tail = 0;
// Counts only the words that were stored, so a halt that compares it before and after can tell
// that a key arrived.
uint32_t g_arrivals = 0;

} // namespace

// Alt and Ctrl return their column as it stands, even when it is 0. Shift with CapsLock on 'a'
// returns the normal 0x1E61, and keypad 5 with neither Shift nor NumLock returns 0.
uint16_t bios_key_word(uint16_t scan_code, KeyModifiers m) {
  for (const KeyRow &row : kKeys) {
    if (row.scan != scan_code)
      continue;
    if (m.alt)
      return row.alt;
    if (m.ctrl)
      return row.ctrl;
    bool shifted = m.shift;
    if (is_letter(row) && m.capslock)
      shifted = !shifted;
    if (is_keypad(scan_code) && m.numlock)
      shifted = !shifted;
    return shifted ? row.shift : row.normal;
  }
  return 0;
}

// A word of 0 never reaches the buffer.
bool key_press(uint16_t scan_code, KeyModifiers modifiers) {
  uint16_t word = bios_key_word(scan_code, modifiers);
  return word != 0 && keyboard::arrive(word);
}

namespace keyboard {

bool arrive(uint16_t word) {
  // One slot always stays free, so a full buffer (next == head) can be told apart from an empty
  // one.
  int next = (g_tail + 1) % static_cast<int>(g_buffer.size());
  if (next == g_head)
    return false; // full: the BIOS beeps and drops the keystroke
  g_buffer[g_tail] = word;
  g_tail = next;
  ++g_arrivals;
  return true;
}

int waiting() {
  int size = static_cast<int>(g_buffer.size());
  // Adding size keeps the result non-negative after a wrap: head 14 and tail 2 give (2 - 14 + 16)
  // % 16 = 4.
  return (g_tail - g_head + size) % size;
}

// Only the indices are reset; old words stay in the array and cannot be read, because head equals
// tail.
void reset() {
  g_head = g_tail = 0;
  g_arrivals = 0;
}

bool peek(uint16_t &word) {
  if (g_head == g_tail)
    return false;
  word = g_buffer[g_head];
  return true;
}

bool take(uint16_t &word) {
  if (!peek(word))
    return false;
  // Moves the head past the word that peek just returned.
  g_head = (g_head + 1) % static_cast<int>(g_buffer.size());
  return true;
}

uint32_t arrivals() {
  return g_arrivals;
}

} // namespace keyboard
} // namespace pc
