/*
 * Runs the same text-mode tests on each adapter listed at the end. The tests cover the mode 3
 * clear, the cursor set through CRTC registers 14 and 15 and through set_cursor_type, and
 * scroll_up. Each TextCard gives the text segment, the CRTC index port (the data port is one above
 * it), the monochrome flag and the default cursor lines. A cell holds the character in its low
 * byte and the attribute in its high byte.
 */
#include "pc/pc.h"
#include "video_test_util.h"

using namespace video_test;

namespace {

struct TextCard {
  pc::Adapter adapter;
  uint16_t segment, crtc_port;
  bool monochrome;
  uint8_t cursor_start, cursor_end;
};

class TextTest : public ::testing::TestWithParam<TextCard> {
protected:
  void SetUp() override {
    pc::video::reset(GetParam().adapter);
    pc::video::set_mode(3);
  }
  void cell(int column, int row, uint8_t character, uint8_t attribute) {
    // Two bytes per cell, 80 cells per row. Worked example: (79, 24) is offset 3998, the last
    // cell.
    uint16_t offset = static_cast<uint16_t>((row * 80 + column) * 2);
    poke(GetParam().segment, offset, character);
    poke(GetParam().segment, static_cast<uint16_t>(offset + 1), attribute);
  }
  uint16_t cell_at(const pc::Picture &picture, int column, int row) {
    return picture.text.cells[row * 80 + column];
  }
};

TEST_P(TextTest, ModeSetClearsAndShowsTheDefaultCursor) {
  cell(3, 3, 'x', 0x1F);
  // A non-zero cursor position for page 0 in the BIOS data area shows that the mode set resets it
  // to 0.
  pc::poke(pc::kBiosDataSegment, pc::kBdaCursorPage0, 0x33);
  pc::video::set_mode(3);
  pc::Picture picture = pc::video::scan_out();
  ASSERT_EQ(picture.kind, pc::Picture::Kind::text);
  EXPECT_EQ(picture.text.monochrome, GetParam().monochrome);
  for (uint16_t c : picture.text.cells)
    ASSERT_EQ(c, 0x0720);
  EXPECT_EQ(picture.text.cursor_column, 0);
  EXPECT_EQ(picture.text.cursor_row, 0);
  EXPECT_TRUE(picture.text.cursor_visible);
  EXPECT_EQ(picture.text.cursor_start, GetParam().cursor_start);
  EXPECT_EQ(picture.text.cursor_end, GetParam().cursor_end);
  EXPECT_EQ(pc::peekw(pc::kBiosDataSegment, pc::kBdaCursorPage0), 0);
}

TEST_P(TextTest, CellsCursorRegistersAndCursorType) {
  cell(79, 24, 0xDB, 0x4E);
  // Worked example: 994 = 0x3E2, so 0x03 goes to register 14 and 0xE2 to register 15; scan_out
  // reports row 12, column 34.
  int index = 12 * 80 + 34;
  out(GetParam().crtc_port, 14);
  out(GetParam().crtc_port + 1, static_cast<uint8_t>(index >> 8));
  out(GetParam().crtc_port, 15);
  out(GetParam().crtc_port + 1, static_cast<uint8_t>(index));
  pc::Picture picture = pc::video::scan_out();
  EXPECT_EQ(cell_at(picture, 79, 24), 0x4EDB);
  EXPECT_EQ(picture.text.cursor_column, 34);
  EXPECT_EQ(picture.text.cursor_row, 12);

  // A start value of 0x20 hides the cursor.
  pc::video::set_cursor_type(0x20, 0x20);
  EXPECT_FALSE(pc::video::scan_out().text.cursor_visible);
  pc::video::set_cursor_type(0, 15);
  picture = pc::video::scan_out();
  EXPECT_TRUE(picture.text.cursor_visible);
  EXPECT_EQ(picture.text.cursor_start, 0);
  EXPECT_EQ(picture.text.cursor_end, 15);
}

TEST_P(TextTest, ScrollUpMovesTheWindowAndFillsWithTheAttribute) {
  for (int row = 0; row < 25; ++row)
    for (int column = 0; column < 80; ++column)
      cell(column, row, static_cast<uint8_t>('A' + row), static_cast<uint8_t>(column));
  // Scrolls columns 10 to 20 of rows 5 to 10 up by two. Row 5 gets row 7's cells, row 8 gets row
  // 10's, rows 9 and 10 fill with spaces in attribute 0x1E, and cells outside the window keep
  // their contents.
  pc::video::scroll_up(2, 0x1E, 10, 5, 20, 10);
  pc::Picture picture = pc::video::scan_out();
  EXPECT_EQ(cell_at(picture, 10, 5), ('A' + 7) | 10 << 8);
  EXPECT_EQ(cell_at(picture, 20, 8), ('A' + 10) | 20 << 8);
  EXPECT_EQ(cell_at(picture, 15, 9), 0x1E20);
  EXPECT_EQ(cell_at(picture, 20, 10), 0x1E20);
  EXPECT_EQ(cell_at(picture, 9, 5), ('A' + 5) | 9 << 8);   // left of the window
  EXPECT_EQ(cell_at(picture, 21, 9), ('A' + 9) | 21 << 8); // right of it
  EXPECT_EQ(cell_at(picture, 15, 11), ('A' + 11) | 15 << 8);

  // Zero lines clears the whole window, here the full screen, to the attribute.
  pc::video::scroll_up(0, 0x70, 0, 0, 79, 24);
  picture = pc::video::scan_out();
  for (uint16_t c : picture.text.cells)
    ASSERT_EQ(c, 0x7020);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, TextTest,
    ::testing::Values(TextCard{pc::Adapter::ega, 0xB800, 0x3D4, false, 6, 7},
                      TextCard{pc::Adapter::cga, 0xB800, 0x3D4, false, 6, 7},
                      TextCard{pc::Adapter::colour_text, 0xB800, 0x3D4, false, 6, 7},
                      TextCard{pc::Adapter::hercules, 0xB000, 0x3B4, true, 11, 12}));

} // namespace
