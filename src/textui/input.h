// Keys and line input. A key word is the character code, or the scan code
// shifted into the high byte for a key without a character (arrows and
// function keys).
#pragma once
#include <cstdint>

constexpr uint16_t kKeyUp = 0x4800;
constexpr uint16_t kKeyDown = 0x5000;
constexpr uint16_t kKeyEnter = 13;
constexpr uint16_t kKeyEsc = 27;
constexpr uint16_t kKeyBackspace = 8;

uint16_t get_key();
// Reads at most `maximum` characters with echo at the cursor; Esc gives the
// one-character string ESC; keys without a character (arrows, function keys)
// are ignored. The buffer holds maximum + 1 bytes.
char *read_line(char *buffer, int maximum);
