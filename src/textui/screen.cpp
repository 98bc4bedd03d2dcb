/*
 * Writes characters and strings straight into text memory and keeps the cursor. select_text_memory
 * picks the segment and the CRTC port once from the BIOS equipment word; until then the colour
 * values stand. A cell is a character byte followed by an attribute byte at row * 160 + column *
 * 2. The cursor lives both in the BIOS data word, which get_text_cursor reads back, and in the
 * CRTC, which set_text_cursor writes together. The string writers start at that cursor and leave
 * it after the text.
 */
#include "textui/screen.h"

#include <cstring>

#include "pc/pc.h"

uint16_t text_segment = 0xB800;
uint16_t cursor_port = 0x3D4;

namespace {

uint16_t cell_offset(int column, int row) {
  // Column 10, row 2 gives offset 340.
  return static_cast<uint16_t>(row * 160 + column * 2);
}

// Writes from the cursor; LF and the right edge both go on at column 0 of
// the next row. attribute < 0 keeps the cells' attributes.
void write_from_cursor(int attribute, const char *text) {
  int column, row;
  get_text_cursor(column, row);
  for (; *text != '\0'; ++text) {
    uint8_t character = static_cast<uint8_t>(*text);
    if (character == '\n') {
      column = 0;
      ++row;
      continue;
    }
    if (attribute < 0)
      put_char_at(character, column, row);
    else
      put_cell_at(character, static_cast<uint8_t>(attribute), column, row);
    // Past column 79 the text goes on at column 0 of the next row.
    if (++column > kLastColumn) {
      column = 0;
      ++row;
    }
  }
  // Leaves the cursor after the last character, so the next write continues there.
  set_text_cursor(column, row);
}

} // namespace

void select_text_memory() {
  uint16_t equipment = pc::peekw(pc::kBiosDataSegment, pc::kBdaEquipmentWord);
  // Initial video mode bits 4-5 = 11: 80x25 monochrome.
  if ((equipment & 0x30) == 0x30) {
    text_segment = 0xB000;
    cursor_port = 0x3B4;
  } else {
    text_segment = 0xB800;
    cursor_port = 0x3D4;
  }
}

void clear_text_screen() {
  set_text_cursor(0, 0);
  // Each cell becomes a space (0x20) with attribute 0x07.
  for (int cell = 0; cell < 80 * 25; ++cell)
    pc::pokew(text_segment, static_cast<uint16_t>(cell * 2), 0x0720);
}

void set_text_cursor(int column, int row) {
  // Row in the high byte and column in the low, so column 5, row 3 stores 0x0305; the CRTC
  // registers 14 and 15 get the high and low byte of the linear index 245.
  pc::pokew(pc::kBiosDataSegment, pc::kBdaCursorPage0, static_cast<uint16_t>(row * 256 + column));
  int index = row * 80 + column;
  pc::out(cursor_port, 14);
  pc::out(static_cast<uint16_t>(cursor_port + 1), static_cast<uint8_t>(index >> 8));
  pc::out(cursor_port, 15);
  pc::out(static_cast<uint16_t>(cursor_port + 1), static_cast<uint8_t>(index));
}

void get_text_cursor(int &column, int &row) {
  uint16_t position = pc::peekw(pc::kBiosDataSegment, pc::kBdaCursorPage0);
  // Reads the BIOS copy, so it reflects only positions set through set_text_cursor.
  column = position & 0xFF;
  row = position >> 8;
}

void block_cursor() {
  pc::bios_set_cursor_type(0, 15);
}

void hide_cursor() {
  // A start line with bit 5 set turns the cursor off.
  pc::bios_set_cursor_type(0x20, 0x20);
}

void put_char_at(uint8_t character, int column, int row) {
  pc::poke(text_segment, cell_offset(column, row), character);
}

void put_cell_at(uint8_t character, uint8_t attribute, int column, int row) {
  uint16_t offset = cell_offset(column, row);
  pc::poke(text_segment, offset, character);
  pc::poke(text_segment, static_cast<uint16_t>(offset + 1), attribute);
}

uint8_t attribute_at(int column, int row) {
  return pc::peek(text_segment, static_cast<uint16_t>(cell_offset(column, row) + 1));
}

void put_char_advance(uint8_t character) {
  int column, row;
  get_text_cursor(column, row);
  // Backspace only moves the cursor left; read_line erases the character with its own space.
  if (character == 8) {
    set_text_cursor(column - 1, row);
    return;
  }
  put_char_at(character, column, row);
  set_text_cursor(column + 1, row);
}

void write_string(const char *text) {
  write_from_cursor(-1, text);
}

void write_string_attr(uint8_t attribute, const char *text) {
  write_from_cursor(attribute, text);
}

void write_at(int column, int row, const char *text) {
  set_text_cursor(column, row);
  write_string(text);
}

void write_at_attr(int column, int row, uint8_t attribute, const char *text) {
  set_text_cursor(column, row);
  write_string_attr(attribute, text);
}

void write_centred(int row, const char *text) {
  // A text of 11 characters starts at column 35.
  write_at(40 - static_cast<int>(std::strlen(text)) / 2, row, text);
}
