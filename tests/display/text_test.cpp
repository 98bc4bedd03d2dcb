/*
 * Checks the text routines against the font glyphs themselves: fixed-width numbers with leading
 * zeros, carriage returns, spaces, text over a filled background, centring on each build with its
 * 8-bit width arithmetic, CGA and Hercules colour patterns, and the shape rules every glyph keeps.
 * Most tests draw through the text cursor, then read the screen back with Screen::shows_opaque and
 * compare each cell with the sprite it should show.
 */
#include <string>

#include "display/fonts.h"
#include "display/text.h"
#include "display_test_util.h"

using namespace display_test;

namespace {

const Sprite &small_glyph(char c) {
  // The small font holds space at 0, digits at 1 to 10 and letters from 11; for example, 'C' maps
  // to 'C' - 'A' + 11 = 13.
  return g_small_font[c == ' ' ? 0 : c <= '9' ? c - '0' + 1 : c - 'A' + 11];
}
const Sprite &large_glyph(char c) {
  // The large font holds letters first, with 'A' at 0, and digits from 26; for example, '7' maps
  // to 7 + 26 = 33.
  return g_large_font[c <= '9' ? c - '0' + 26 : c - 'A'];
}

// Whether `text` shows from (column, row) on, one glyph per cell.
bool shows_large(const Screen &screen, const std::string &text, int column, int row, int colour) {
  // Large glyphs sit three units apart, so glyph i is checked at column + 3 * i.
  for (size_t i = 0; i < text.size(); ++i)
    if (!screen.shows_opaque(large_glyph(text[i]), column + 3 * static_cast<int>(i), row, colour))
      return false;
  return true;
}

class EgaText : public ::testing::Test {
protected:
  void SetUp() override {
    power_on_in_graphics(DisplayAdapter::ega_hi);
    set_draw_colour(15);
  }
};

TEST_F(EgaText, NumbersHaveFixedWidthWithLeadingZeros) {
  struct Case {
    void (*draw)();
    const char *digits;
  };
  // The lambdas capture nothing, so they convert to the plain function pointer in Case.
  const Case cases[] = {
      {[] { draw_number5_large(0); }, "00000"},     {[] { draw_number5_large(65535); }, "65535"},
      {[] { draw_number5_large(40961); }, "40961"}, {[] { draw_number2_large(7); }, "07"},
      {[] { draw_number2_large(99); }, "99"},
  };
  for (const Case &c : cases) {
    // Rows 100 to 107 are cleared to colour 0 before each case, so digits left by an earlier case
    // cannot spoil this one.
    set_draw_colour(0);
    fill_rows(100, 107);
    set_draw_colour(15);
    set_text_position(10, 100);
    c.draw();
    int length = static_cast<int>(std::string(c.digits).size());
    // The cursor moves three columns per large digit: five digits from column 10 end at 25, two
    // end at 16.
    EXPECT_EQ(g_text_cursor.column, 10 + 3 * length) << c.digits;
    EXPECT_TRUE(shows_large(Screen(), c.digits, 10, 100, 15)) << c.digits;
  }
  set_text_position(4, 200);
  draw_number5_small(1230);
  // Small digits are two columns wide and 1230 is padded to 01230, so five digits from column 4
  // leave the cursor at 14.
  EXPECT_EQ(g_text_cursor.column, 14);
  Screen screen;
  const char *digits = "01230";
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(screen.shows_opaque(small_glyph(digits[i]), 4 + 2 * i, 200, 15)) << i;
}

TEST_F(EgaText, CarriageReturnGoesToColumnZeroOnTheNextLine) {
  set_text_position(10, 100);
  draw_text_small("AB\rC");
  Screen screen;
  EXPECT_TRUE(screen.shows_opaque(small_glyph('A'), 10, 100, 15));
  EXPECT_TRUE(screen.shows_opaque(small_glyph('B'), 12, 100, 15));
  // After \r the small font goes to column 0 and six rows down, one more than its 5-row glyph, so
  // C lands at row 106.
  EXPECT_TRUE(screen.shows_opaque(small_glyph('C'), 0, 106, 15));
  EXPECT_EQ(g_text_cursor.column, 2);
  EXPECT_EQ(g_text_cursor.row, 106);

  set_text_position(30, 150);
  draw_text_large("X\r");
  EXPECT_EQ(g_text_cursor.column, 0);
  // The large font's line step is ten rows, so the cursor goes from row 150 to 160.
  EXPECT_EQ(g_text_cursor.row, 160);
}

TEST_F(EgaText, SmallSpaceErasesLargeSpaceLeaves) {
  set_text_position(20, 100);
  draw_char_small('W');
  set_text_position(20, 100);
  // The small space is drawn opaque, so matching its blank glyph at column 20 means the W
  // underneath is gone.
  draw_char_small(' ');
  EXPECT_EQ(g_text_cursor.column, 22);
  EXPECT_TRUE(Screen().shows_opaque(small_glyph(' '), 20, 100, 15));

  set_text_position(20, 120);
  draw_char_large('W');
  set_text_position(20, 120);
  // The large space still moves the cursor three columns but leaves the W as it was.
  draw_char_large(' ');
  EXPECT_EQ(g_text_cursor.column, 23);
  EXPECT_TRUE(Screen().shows_opaque(large_glyph('W'), 20, 120, 15));
}

TEST_F(EgaText, TextReplacesWhatLiesUnderItsCells) {
  set_draw_colour(9);
  // The colour-9 band gives the cells a background; shows_opaque expects 0 in every unset glyph
  // pixel, so any 9 left inside a cell fails.
  fill_rows(100, 110);
  set_draw_colour(14);
  set_text_position(40, 101);
  draw_text_large("K7");
  EXPECT_TRUE(shows_large(Screen(), "K7", 40, 101, 14));
}

struct CentreCase {
  DisplayAdapter build;
  bool large;
  const char *text;
  int column;
};

class Centring : public ::testing::TestWithParam<CentreCase> {};

TEST_P(Centring, FirstLineStartsAtItsColumn) {
  const CentreCase &c = GetParam();
  power_on_in_graphics(c.build);
  set_draw_colour(15);
  set_text_position(0, 60);
  if (c.large)
    centre_text_large(c.text);
  else
    centre_text_small(c.text);
  const Sprite &first = c.large ? large_glyph(c.text[0]) : small_glyph(c.text[0]);
  bool ega = c.build == DisplayAdapter::ega_hi || c.build == DisplayAdapter::ega_lo;
  // On EGA every set pixel must carry colour 15; on the other builds shows_opaque takes a pattern
  // byte, and 0xFF is the solid pattern for colour 15.
  EXPECT_TRUE(Screen().shows_opaque(first, c.column, 60, ega ? 15 : 0xFF));
}

INSTANTIATE_TEST_SUITE_P(
    Text, Centring,
    ::testing::Values(
        CentreCase{DisplayAdapter::ega_hi, true, "BONUS", 32},
        CentreCase{DisplayAdapter::ega_hi, true, "PRESS ENTER TO CONTINUE", 5},
        CentreCase{DisplayAdapter::ega_lo, true, "GAME OVER", 26},
        CentreCase{DisplayAdapter::cga, false, "RESCUE HOSTAGE FROM ENEMY QUARTERS", 5},
        CentreCase{DisplayAdapter::hercules, true, "BONUS", 37},
        CentreCase{DisplayAdapter::hercules, true, "GAME OVER", 31},
        CentreCase{DisplayAdapter::hercules, false, "RESCUE HOSTAGE FROM ENEMY QUARTERS", 10},
        // A carriage return counts in the length; only the first line is centred.
        CentreCase{DisplayAdapter::ega_hi, false, "AB\rCD", 34}));

TEST(TextWidth, CentringCountsLengthAndProductInEightBits) {
  power_on_in_graphics(DisplayAdapter::ega_hi);
  // 100 large spaces: 3 x 100 = 300, which is 44 in 8 bits, so the start is
  // 39 - 22 = 17; 300 spaces: length 44, product 132, start 39 - 66.
  std::string spaces(100, ' ');
  centre_text_large(spaces.c_str());
  // The cursor ends at the start column plus three per space, so 17 + 300 reveals the start that
  // was used.
  EXPECT_EQ(g_text_cursor.column, 17 + 300);
  std::string many(300, ' ');
  centre_text_large(many.c_str());
  // The expected start, 39 - 66 = -27, is used as it is, and the 300 spaces add 900.
  EXPECT_EQ(g_text_cursor.column, 39 - 66 + 900);
}

TEST(CgaText, EgaColoursBecomePatterns) {
  power_on_in_graphics(DisplayAdapter::cga);
  struct Case {
    uint8_t colour;
    uint8_t pattern;
  };
  // Colours 12 and 2 give the 0xAA pattern, while 3, 14 and 15 give 0xFF; colour 0 gives 0x00, so
  // the glyph must show no set pixel at all.
  const Case cases[] = {{12, 0xAA}, {2, 0xAA}, {3, 0xFF}, {14, 0xFF}, {15, 0xFF}, {0, 0x00}};
  for (const Case &c : cases) {
    set_draw_colour(c.colour);
    set_text_position(10, 50);
    draw_text_large("M8");
    Screen screen;
    EXPECT_TRUE(screen.shows_opaque(large_glyph('M'), 10, 50, c.pattern)) << int(c.colour);
    EXPECT_TRUE(screen.shows_opaque(large_glyph('8'), 13, 50, c.pattern)) << int(c.colour);
  }
  // Colours that are not mapped leave the pattern as it was: light red.
  set_draw_colour(12);
  set_draw_colour(7);
  set_text_position(10, 70);
  draw_char_small('Q');
  Screen screen;
  EXPECT_TRUE(screen.shows_opaque(small_glyph('Q'), 10, 70, 0xAA));
  // Pixel 40 is unit column 10 times four pixels per CGA byte; with pattern 0xAA, Q's left column
  // shows palette value 2.
  EXPECT_EQ(screen.pixel(40, 70 + 1), 2); // left column of Q: light red
}

TEST(HerculesText, PatternTwoLightsTheLeftPixelOfEachUnit) {
  power_on_in_graphics(DisplayAdapter::hercules);
  // On Hercules, colour 2 gives the 0xAA pattern, so only the even bit positions of each glyph
  // byte light a pixel, which is the left pixel of each 2-bit unit.
  set_draw_colour(2);
  set_text_position(85, 340);
  draw_char_large('H');
  EXPECT_TRUE(Screen().shows_opaque(large_glyph('H'), 85, 340, 0xAA));
}

TEST(Fonts, GlyphsAreWholeUnitsWithABlankRightColumn) {
  // Each 2-bit pair of a glyph byte is one unit and must be 00 or 11, so a glyph reads as whole
  // units on CGA's 2-bit pixels and on the 1-bit builds. The low pair of each row's last byte must
  // be clear, which leaves a blank right column.
  auto check = [](const Sprite &glyph) {
    for (int r = 0; r < glyph.height; ++r) {
      for (int i = 0; i < glyph.width; ++i) {
        int byte = glyph.pixels[r * glyph.width + i];
        for (int shift = 0; shift < 8; shift += 2)
          if (((byte >> shift) & 3) == 1 || ((byte >> shift) & 3) == 2)
            return false;
      }
      if (glyph.pixels[r * glyph.width + glyph.width - 1] & 3)
        return false;
    }
    return true;
  };
  // Small glyphs are 2 bytes by 5 rows and large glyphs 3 bytes by 7 rows, which the cursor steps
  // in the text tests rely on.
  for (int i = 0; i < kSmallFontGlyphs; ++i) {
    EXPECT_EQ(g_small_font[i].width, 2);
    EXPECT_EQ(g_small_font[i].height, 5);
    EXPECT_TRUE(check(g_small_font[i])) << "small " << i;
  }
  for (int i = 0; i < kLargeFontGlyphs; ++i) {
    EXPECT_EQ(g_large_font[i].width, 3);
    EXPECT_EQ(g_large_font[i].height, 7);
    EXPECT_TRUE(check(g_large_font[i])) << "large " << i;
  }
}

} // namespace
