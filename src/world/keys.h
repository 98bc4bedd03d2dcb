// Keyboard input through the BIOS keyboard service.
#pragma once
#include <cstdint>

constexpr uint16_t kKeyUp = 0x4800, kKeyDown = 0x5000, kKeyLeft = 0x4B00, kKeyRight = 0x4D00,
                   kKeyHome = 0x4700, kKeyPgUp = 0x4900;

uint16_t poll_key();
void read_keys();
void scroll_keys();
void flush_keys();
void wait_enter();
