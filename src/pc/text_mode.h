// The 80x25 text page the BIOS and the programs use on every adapter: a
// character byte then an attribute byte per cell, row by row.
#pragma once
#include <cstdint>

#include "pc/crtc.h"
#include "pc/picture.h"

namespace pc::video::text {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kPageBytes = kColumns * kRows * 2;
constexpr uint16_t kBlankCell = 0x0720; // space, light grey on black

// Fills `count` cells from `page` with the blank cell.
void clear(uint8_t *page, int count = kColumns * kRows);

// BIOS scroll up: moves the window's lines up by `lines` and fills the lines
// left at the bottom with spaces in `attribute`; 0 lines, or as many as the
// window has, clears it.
void scroll_up(uint8_t *page, int lines, uint8_t attribute, int left, int top, int right,
               int bottom);

// The page as the monitor sees it, with the cursor the CRTC shows.
void scan_out(const uint8_t *page, const Crtc &crtc, bool monochrome, TextScreen &screen);

// The same screen while the adapter's display is switched off.
void blank(bool monochrome, TextScreen &screen);

} // namespace pc::video::text
