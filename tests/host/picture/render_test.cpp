#include <gtest/gtest.h>

#include "host/picture/cp437.h"
#include "host/picture/font.h"
#include "host/picture/render.h"
#include "test_font.h"

namespace {

using test_font::font;

pc::Picture text_picture(uint16_t fill) {
  pc::Picture picture;
  picture.kind = pc::Picture::Kind::text;
  for (uint16_t &cell : picture.text.cells)
    cell = fill;
  return picture;
}

TEST(Font, MissingFontNamesThePackage) {
  std::string error;
  EXPECT_FALSE(host::load_font("/nonexistent/font.psf.gz", error));
  EXPECT_NE(error.find("console-data"), std::string::npos);
}

TEST(Render, TextIsNineDotsWideAndLinesJoin) {
  ASSERT_EQ(font().width, 8);
  host::Image image;
  // Full block (0xDB, a box-drawing range character) and a solid-looking
  // letter outside it, white on blue.
  pc::Picture picture = text_picture(0x1FDB);
  picture.text.cells[1] = 0x1F08; // inverse bullet: glyph fills its 8 columns
  host::render(picture, font(), {}, image);
  ASSERT_EQ(image.width, 720);
  ASSERT_EQ(image.height, 400);
  auto at = [&](int x, int y) { return image.pixels[y * 720 + x]; };
  EXPECT_EQ(at(8, 8), 0xFFFFFFu);     // ninth column of the block repeats its eighth
  EXPECT_EQ(at(9 + 8, 0), 0x0000AAu); // after other characters it is background
}

TEST(Render, BlinkAndMonochrome) {
  host::Image on, off;
  pc::Picture picture = text_picture(0x8FDB); // blinking white block
  host::render(picture, font(), {host::Phosphor::white, true, true}, on);
  host::render(picture, font(), {host::Phosphor::white, false, true}, off);
  EXPECT_EQ(on.pixels[3 * 720 + 3], 0xFFFFFFu);
  EXPECT_EQ(off.pixels[3 * 720 + 3], 0u);

  pc::Picture mono = text_picture(0x70DB); // reverse video: black block on normal
  mono.text.monochrome = true;
  host::render(mono, font(), {host::Phosphor::amber, true, true}, on);
  EXPECT_EQ(on.pixels[3 * 720 + 3], 0u);
  EXPECT_EQ(on.pixels[3 * 720 + 8], 0u); // the block's ninth column joins
  mono = text_picture(0x0F20);
  mono.text.monochrome = true;
  mono.text.cursor_visible = true;
  mono.text.cursor_start = 11;
  mono.text.cursor_end = 12;
  host::render(mono, font(), {host::Phosphor::green, true, true}, on);
  // Lines 11..12 of a 14-line cell are lines 12..13 of the 16-line font.
  EXPECT_EQ(on.pixels[11 * 720], 0u);
  EXPECT_NE(on.pixels[12 * 720], 0u);
  EXPECT_NE(on.pixels[13 * 720 + 8], 0u);
  EXPECT_EQ(on.pixels[14 * 720], 0u);
}

TEST(Render, HerculesTakesThePhosphor) {
  pc::Picture picture;
  picture.width = 2;
  picture.height = 1;
  picture.hercules = true;
  picture.pixels = {0xFFFFFF, 0};
  host::Image image;
  host::render(picture, font(), {host::Phosphor::amber, true, true}, image);
  EXPECT_EQ(image.pixels, (std::vector<uint32_t>{host::phosphor_colour(host::Phosphor::amber), 0}));
}

TEST(Cp437, DumpKeepsEightyColumnsOfUnicode) {
  EXPECT_EQ(host::cp437_to_unicode(0xC9), U'\u2554');
  EXPECT_EQ(host::cp437_to_unicode(0x01), U'\u263A');
  EXPECT_EQ(host::cp437_to_unicode(0x00), U' ');
  EXPECT_EQ(host::cp437_to_unicode(0xE1), U'\u00DF');
  pc::Picture picture = text_picture(0x0720);
  picture.text.cells[0] = 0x07C4;
  picture.text.cells[79] = 0x0741;
  std::string dump = host::text_dump(picture.text);
  std::string first = dump.substr(0, dump.find('\n'));
  EXPECT_EQ(first, "\u2500" + std::string(78, ' ') + "A");
  EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 25);
}

} // namespace
