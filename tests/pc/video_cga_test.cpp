/*
 * Checks the CGA adapter in mode 4, set up by SetUp before each test. It checks a 320x200 picture
 * of two-bit pixels, with even rows from offset 0 and odd rows from 0x2000. It also checks that
 * video memory repeats through the segment, and that the background and palette values given to
 * set_palette pick the four colours that scan_out produces.
 */
#include "video_test_util.h"

using namespace video_test;

namespace {

class CgaTest : public ::testing::Test {
protected:
  void SetUp() override {
    pc::video::reset(pc::Adapter::cga);
    pc::video::set_mode(4);
  }
};

TEST_F(CgaTest, RowsInterleaveInTwoBanksOfTwoBitPixels) {
  for (int y : {0, 1, 2, 3, 100, 198, 199}) {
    // Worked example: y = 199 gives 0x2000 + 99 * 80 = 0x3EF0.
    uint16_t offset = static_cast<uint16_t>((y % 2) * 0x2000 + (y / 2) * 80);
    // 0x1B is 00 01 10 11, so the leftmost pixel takes the top two bits and pixels 0 to 3 get
    // values 0, 1, 2 and 3.
    poke(0xB800, offset, 0x1B); // pixels 0, 1, 2, 3
    // Offset + 79 is the last byte of the row, and 0xC0 puts value 3 in pixel 316 and 0 in pixels
    // 317 to 319.
    poke(0xB800, static_cast<uint16_t>(offset + 79), 0xC0);
  }
  pc::Picture picture = pc::video::scan_out();
  ASSERT_EQ(picture.kind, pc::Picture::Kind::graphics);
  ASSERT_EQ(picture.width, 320);
  ASSERT_EQ(picture.height, 200);
  for (int y : {0, 1, 2, 3, 100, 198, 199}) {
    // Palette 1 at high intensity after the mode set: cyan, magenta, white.
    EXPECT_EQ(pixel(picture, 0, y), 0x000000u) << y;
    EXPECT_EQ(pixel(picture, 1, y), 0x55FFFFu) << y;
    EXPECT_EQ(pixel(picture, 2, y), 0xFF55FFu) << y;
    EXPECT_EQ(pixel(picture, 3, y), 0xFFFFFFu) << y;
    EXPECT_EQ(pixel(picture, 316, y), 0xFFFFFFu) << y;
    EXPECT_EQ(pixel(picture, 317, y), 0x000000u) << y;
  }
  EXPECT_EQ(pixel(picture, 1, 4), 0u);
}

TEST_F(CgaTest, MemoryRepeatsUpToTheEndOfTheSegment) {
  // 0xBC00:5 is 0x4000 bytes above 0xB800:5, and it reads back as the same byte.
  poke(0xBC00, 5, 0x77);
  EXPECT_EQ(peek(0xB800, 5), 0x77);
  uint8_t value = 0;
  // A read outside the CGA window reports false and sets the value to 0xFF.
  EXPECT_FALSE(pc::video::read(0xB0000, value));
  EXPECT_EQ(value, 0xFF);
  EXPECT_FALSE(pc::video::read(0xA0000, value));
}

TEST_F(CgaTest, PaletteAndBackgroundCalls) {
  struct Case {
    uint8_t background, palette;
    uint32_t colours[4];
  };
  // In these cases, bit 4 of the background value switches colours 1 to 3 between the bright and
  // the dim set. Its low four bits choose colour 0, and the palette picks green, red and yellow or
  // cyan, magenta and grey.
  const Case cases[] = {
      {0x10, 0, {0x000000, 0x55FF55, 0xFF5555, 0xFFFF55}}, // start of play
      {0x11, 0, {0x0000AA, 0x55FF55, 0xFF5555, 0xFFFF55}}, // bonus round
      {0x0C, 0, {0xFF5555, 0x00AA00, 0xAA0000, 0xAA5500}}, // crash flash
      {0x00, 1, {0x000000, 0x00AAAA, 0xAA00AA, 0xAAAAAA}},
      {0x1E, 1, {0xFFFF55, 0x55FFFF, 0xFF55FF, 0xFFFFFF}},
  };
  // One byte holds values 0 to 3 in pixels 0 to 3, so row 0 shows all four colours of each case.
  poke(0xB800, 0, 0x1B);
  for (const Case &c : cases) {
    pc::video::set_palette(0, c.background);
    pc::video::set_palette(1, c.palette);
    pc::Picture picture = pc::video::scan_out();
    for (int value = 0; value < 4; ++value)
      EXPECT_EQ(pixel(picture, value, 0), c.colours[value])
          << "background " << int(c.background) << " value " << value;
  }
}

} // namespace
