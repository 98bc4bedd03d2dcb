// An 80x25 text screen as the player should see it, painted cell by cell
// and dumped the way the host dumps the real screen, for page comparisons.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "host/picture/cp437.h"

struct Grid {
  uint8_t cells[25][80];
  Grid() { std::memset(cells, ' ', sizeof cells); }
  void text(int column, int row, const std::string &text) {
    for (char c : text)
      cells[row][column++] = static_cast<uint8_t>(c);
  }
  void centred(int row, const std::string &line) {
    text(40 - static_cast<int>(line.size()) / 2, row, line);
  }
  // A frame of double top and bottom edges and single sides, filled.
  void panel(int left, int top, int right, int bottom, uint8_t fill) {
    for (int row = top; row <= bottom; ++row)
      for (int column = left; column <= right; ++column) {
        bool edge_row = row == top || row == bottom;
        bool edge_column = column == left || column == right;
        cells[row][column] = edge_row ? 0xCD : edge_column ? 0xB3 : fill;
      }
    cells[top][left] = 0xD5;
    cells[top][right] = 0xB8;
    cells[bottom][left] = 0xD4;
    cells[bottom][right] = 0xBE;
  }
  std::string dump() const {
    pc::TextScreen screen{};
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column)
        screen.cells[row * 80 + column] = static_cast<uint16_t>(cells[row][column] | 0x0700);
    return host::text_dump(screen);
  }
};
