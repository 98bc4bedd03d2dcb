/*
 * Draws one page of a sprite sheet. Starting from the saved position, each group gets its name in
 * colour 15 and then its sprites in lines that wrap. Each sprite sits under its index, which is
 * drawn in colour 2, and the sprite itself is drawn in the group's colour. Layout is counted in
 * byte columns and screen rows. Before each name and each cell the code checks the rows left, so a
 * call can stop partway and the next call resumes from `position`.
 */
#include "display/sprite_sheet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "display/tables.h"
#include "display/text.h"

namespace {

constexpr uint8_t kNameColour = 15;
constexpr uint8_t kNumberColour = 2;
constexpr int kSmallRows = 5;
constexpr int kMargin = 1; // byte columns
constexpr int kNameHeight = kSmallRows + 3;

// A sprite's number above it, a gap below.
int cell_height(const Sprite &sprite) {
  // Five font rows for the number, one blank row, the sprite, then a two-row gap; a 7-row sprite
  // takes 5 + 1 + 7 + 2 = 15 rows.
  return kSmallRows + 1 + sprite.height + 2;
}

// The small font has space, digits and capitals only.
void draw_label(const char *text, int column, int row) {
  char label[64];
  int n = 0;
  // Text is cut at 63 characters so the terminator still fits in the 64-byte buffer.
  for (; text[n] != '\0' && n < 63; ++n) {
    char c = text[n];
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    bool known = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    label[n] = known ? c : ' ';
  }
  label[n] = '\0';
  set_text_position(static_cast<int16_t>(column), static_cast<int16_t>(row));
  draw_text_small(label);
}

} // namespace

int visible_rows() {
  switch (g_build.adapter) {
  case DisplayAdapter::ega_hi:
    return 350;
  case DisplayAdapter::hercules:
    return 348;
  default:
    return 200;
  }
}

bool draw_sprite_sheet_page(const SpriteGroup *groups, int count, SheetPosition &position) {
  set_graphics_mode();
  const int columns = g_row_bytes;
  const int rows = visible_rows();
  int row = 1;
  bool page_empty = true;
  // Each time a group is finished, the loop increment moves to the next group and resets
  // position.sprite to 0, so a resumed page starts the new group from its first sprite.
  for (; position.group < count; ++position.group, position.sprite = 0) {
    const SpriteGroup &group = groups[position.group];
    // An empty group is skipped before the fit check, which reads its first sprite.
    if (group.count == 0)
      continue;
    // The name, then lines of numbered cells.
    if (row + kNameHeight + cell_height(group.sprites[position.sprite]) > rows && !page_empty)
      return false;
    set_draw_colour(kNameColour);
    draw_label(group.name, kMargin, row);
    row += kNameHeight;
    int column = kMargin;
    int line_height = 0;
    for (; position.sprite < group.count; ++position.sprite) {
      const Sprite &sprite = group.sprites[position.sprite];
      char number[12];
      std::snprintf(number, sizeof number, "%d", position.sprite);
      // Small glyphs are 2 bytes wide. For sprite 12 of width 1 the label is 4 wide, so the cell
      // takes max(1, 4) + 1 = 5 columns.
      int label_width = 2 * static_cast<int>(std::strlen(number));
      int cell_width = std::max<int>(sprite.width, label_width) + 1;
      // The line wraps only after the first cell, so a cell wider than the row still gets a line
      // of its own instead of wrapping forever.
      if (column + cell_width > columns && column > kMargin) {
        column = kMargin;
        row += line_height;
        line_height = 0;
      }
      // The page_empty test lets the first cell of a page be drawn even when it overflows, so
      // every call makes progress.
      if (row + cell_height(sprite) > rows && !page_empty)
        return false;
      set_draw_colour(kNumberColour);
      draw_label(number, column, row);
      set_draw_colour(group.colour);
      // Four units make a byte column. The sprite starts one row below its number.
      draw_sprite(sprite, static_cast<int16_t>(column * 4),
                  static_cast<int16_t>(row + kSmallRows + 1));
      page_empty = false;
      column += cell_width;
      line_height = std::max(line_height, cell_height(sprite));
    }
    row += line_height + 2;
  }
  return true;
}
