/*
 * Works on an 80x25 text page held as a character byte then an attribute byte per cell. It clears
 * the page, scrolls a window up as the BIOS does, and turns the page plus the CRTC's cursor
 * registers into a TextScreen.
 */
#include "pc/text_mode.h"

#include <algorithm>
#include <cstring>

namespace pc::video::text {

void clear(uint8_t *page, int count) {
  for (int i = 0; i < count; ++i) {
    page[2 * i] = kBlankCell & 0xFF;
    page[2 * i + 1] = kBlankCell >> 8;
  }
}

void scroll_up(uint8_t *page, int lines, uint8_t attribute, int left, int top, int right,
               int bottom) {
  // Only right and bottom are clipped to the page; left and top are used as given.
  right = std::min(right, kColumns - 1);
  bottom = std::min(bottom, kRows - 1);
  if (left > right || top > bottom)
    return;
  int height = bottom - top + 1;
  // e.g. a window of rows 5..9 (height 5) scrolled by 7 clears all 5 rows.
  if (lines == 0 || lines >= height)
    lines = height;
  int row_bytes = (right - left + 1) * 2;
  // Moves each row up while its source row lies inside the window; e.g. rows 0..24 by 1 moves rows
  // 1..24 to 0..23, then fills row 24.
  for (int row = top; row + lines <= bottom; ++row)
    std::memmove(page + (row * kColumns + left) * 2, page + ((row + lines) * kColumns + left) * 2,
                 row_bytes);
  for (int row = bottom - lines + 1; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) {
      page[(row * kColumns + column) * 2] = ' ';
      page[(row * kColumns + column) * 2 + 1] = attribute;
    }
}

void scan_out(const uint8_t *page, const Crtc &crtc, bool monochrome, TextScreen &screen) {
  for (int i = 0; i < kColumns * kRows; ++i)
    screen.cells[i] = static_cast<uint16_t>(page[2 * i] | page[2 * i + 1] << 8);
  screen.monochrome = monochrome;
  // Cursor offset from the display start, in cells; off the 2000 shown cells it is hidden and
  // reported at column 0, row 0.
  int cell = crtc.cursor_address() - crtc.start_address();
  bool on_page = cell >= 0 && cell < kColumns * kRows;
  screen.cursor_column = on_page ? cell % kColumns : 0;
  screen.cursor_row = on_page ? cell / kColumns : 0;
  uint8_t start = crtc.regs[10];
  // Start line bits 5-6 = 01: the cursor is not displayed.
  screen.cursor_visible = on_page && (start & 0x60) != 0x20;
  screen.cursor_start = start & 0x1F;
  screen.cursor_end = crtc.regs[11] & 0x1F;
}

void blank(bool monochrome, TextScreen &screen) {
  // A switched-off display shows all-zero cells and no cursor.
  std::fill(std::begin(screen.cells), std::end(screen.cells), uint16_t{0});
  screen.monochrome = monochrome;
  screen.cursor_column = screen.cursor_row = 0;
  screen.cursor_visible = false;
  screen.cursor_start = screen.cursor_end = 0;
}

} // namespace pc::video::text
