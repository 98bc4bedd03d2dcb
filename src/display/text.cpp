// Text in graphics mode: characters are drawn opaque at the text cursor in
// the current colour, so whatever lay in their cells is replaced.
#include "display/text.h"

#include "display/build.h"
#include "display/display.h"
#include "display/fonts.h"

TextCursor g_text_cursor = {0, 0};

namespace {

constexpr char kCarriageReturn = 13;

// The byte column that centring starts from: a little left of the middle of
// an 80-byte row, or of Hercules' 90-byte row.
int centre_column() {
  return g_build.adapter == DisplayAdapter::hercules ? 44 : 39;
}

// Bytes before the NUL, carriage returns included, counted in 8 bits.
uint8_t text_length(const char *text) {
  uint8_t length = 0;
  for (; *text != '\0'; ++text)
    ++length;
  return length;
}

void draw_glyph(const Sprite &glyph) {
  draw_opaque(glyph, g_text_cursor.column, g_text_cursor.row);
}

void advance(int columns) {
  g_text_cursor.column = static_cast<int16_t>(g_text_cursor.column + columns);
}

void draw_text(const char *text, void (*draw_char)(char), int line_step) {
  for (; *text != '\0'; ++text) {
    if (*text == kCarriageReturn) {
      g_text_cursor.column = 0;
      g_text_cursor.row = static_cast<int16_t>(g_text_cursor.row + line_step);
    } else {
      draw_char(*text);
    }
  }
}

// Digits by repeated subtraction, leading zeros included.
void draw_digits(unsigned value, const unsigned *powers, int count, void (*draw_char)(char)) {
  for (int i = 0; i < count; ++i) {
    char digit = '0';
    while (value >= powers[i]) {
      value -= powers[i];
      ++digit;
    }
    draw_char(digit);
  }
  draw_char(static_cast<char>('0' + value));
}

constexpr unsigned kFiveDigitPowers[4] = {10000, 1000, 100, 10};
constexpr unsigned kTwoDigitPowers[1] = {10};

} // namespace

void draw_char_small(char c) {
  int glyph;
  if (c == ' ')
    glyph = 0;
  else if (c < ':')
    glyph = c - '0' + 1;
  else
    glyph = c - 'A' + 11;
  // Nothing outside the font is ever written; such a character leaves its
  // cell alone rather than drawing whatever lies past the table.
  if (glyph >= 0 && glyph < kSmallFontGlyphs)
    draw_glyph(g_small_font[glyph]);
  advance(2);
}

void draw_char_large(char c) {
  if (c != ' ') {
    int glyph = c >= '0' && c <= '9' ? c - '0' + 26 : c - 'A';
    if (glyph >= 0 && glyph < kLargeFontGlyphs)
      draw_glyph(g_large_font[glyph]);
  }
  advance(3);
}

void draw_text_small(const char *text) {
  draw_text(text, draw_char_small, 6);
}

void draw_text_large(const char *text) {
  draw_text(text, draw_char_large, 10);
}

void centre_text_small(const char *text) {
  g_text_cursor.column = static_cast<int16_t>(centre_column() - text_length(text));
  draw_text_small(text);
}

void centre_text_large(const char *text) {
  uint8_t width = static_cast<uint8_t>(3 * text_length(text));
  g_text_cursor.column = static_cast<int16_t>(centre_column() - width / 2);
  draw_text_large(text);
}

void draw_number5_large(uint16_t value) {
  draw_digits(value, kFiveDigitPowers, 4, draw_char_large);
}

void draw_number5_small(uint16_t value) {
  draw_digits(value, kFiveDigitPowers, 4, draw_char_small);
}

void draw_number2_large(uint8_t value) {
  draw_digits(value, kTwoDigitPowers, 1, draw_char_large);
}
