// Text in graphics mode: the text cursor, the small and large fonts.
#pragma once
#include <cstdint>

struct TextCursor {
  int16_t column; // byte column
  int16_t row;    // screen row of the glyph's top
};
extern TextCursor g_text_cursor;

inline void set_text_position(int16_t column, int16_t row) {
  g_text_cursor.column = column;
  g_text_cursor.row = row;
}

void draw_char_small(char c);
void draw_char_large(char c);
void draw_text_small(const char *text);
void draw_text_large(const char *text);
void centre_text_small(const char *text);
void centre_text_large(const char *text);
void draw_number5_large(uint16_t value);
void draw_number5_small(uint16_t value);
void draw_number2_large(uint8_t value);
