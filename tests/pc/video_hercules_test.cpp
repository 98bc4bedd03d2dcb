/*
 * Checks Hercules graphics as the game sets it up: the configuration switch at 0x3BF, the mode
 * port 0x3B8, and twelve CRTC values through 0x3B4 and 0x3B5. The result must be 720x348 one-bit
 * pixels in four interleaved banks of 90-byte rows. Other checks: with the display off the picture
 * is black; page 1 at 0xB800 exists only once the switch allows it; and BIOS mode 3 gives
 * monochrome text at 0xB000.
 */
#include "video_test_util.h"

using namespace video_test;

namespace {

const uint8_t kCrtcGraphics[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                   0x57, 0x57, 0x02, 0x03, 0x00, 0x00};

class HerculesTest : public ::testing::Test {
protected:
  void SetUp() override { pc::video::reset(pc::Adapter::hercules); }

  // What the game does to enter graphics.
  void enter_graphics(bool display_on = true) {
    // Before this write, 0xB8000 is unmapped and graphics cannot be selected, as the switch test
    // shows.
    out(0x3BF, 3);
    // Graphics is selected with the display off while the CRTC is programmed and page 0 is
    // cleared; 0x0A then turns the display on.
    out(0x3B8, 2);
    for (int i = 0; i < 12; ++i) {
      out(0x3B4, static_cast<uint8_t>(i));
      out(0x3B5, kCrtcGraphics[i]);
    }
    for (uint16_t offset = 0; offset < 0x8000; ++offset)
      poke(0xB000, offset, 0);
    if (display_on)
      out(0x3B8, 0x0A);
  }
};

TEST_F(HerculesTest, CrtcProgrammingGives720By348AndDisplayOffIsBlack) {
  enter_graphics(false);
  poke(0xB000, 0, 0xFF);
  pc::Picture off = pc::video::scan_out();
  EXPECT_EQ(off.kind, pc::Picture::Kind::graphics);
  EXPECT_EQ(pixel(off, 0, 0), 0u);

  out(0x3B8, 0x0A);
  pc::Picture on = pc::video::scan_out();
  EXPECT_EQ(on.kind, pc::Picture::Kind::graphics);
  EXPECT_TRUE(on.hercules);
  EXPECT_EQ(on.width, 720);
  EXPECT_EQ(on.height, 348);
  EXPECT_EQ(pixel(on, 7, 0), 0xFFFFFFu);
  EXPECT_EQ(pixel(on, 8, 0), 0u);
}

TEST_F(HerculesTest, RowsInterleaveInFourBanksOf90Bytes) {
  enter_graphics();
  const int rows[] = {0, 1, 2, 3, 4, 5, 173, 346, 347};
  for (int y : rows) {
    // Worked example: y = 347 gives 3 * 0x2000 + 86 * 90 = 0x6000 + 7740.
    uint16_t offset = static_cast<uint16_t>((y % 4) * 0x2000 + (y / 4) * 90);
    poke(0xB000, offset, 0x80);
    poke(0xB000, static_cast<uint16_t>(offset + 89), 0x01);
  }
  pc::Picture picture = pc::video::scan_out();
  int lit = 0;
  for (uint32_t p : picture.pixels)
    lit += p != 0;
  // Each row lights exactly two pixels: 0x80 is pixel 0 and 0x01 is pixel 719.
  EXPECT_EQ(lit, 2 * static_cast<int>(std::size(rows)));
  for (int y : rows) {
    EXPECT_EQ(pixel(picture, 0, y), 0xFFFFFFu) << y;
    EXPECT_EQ(pixel(picture, 719, y), 0xFFFFFFu) << y;
  }
}

TEST_F(HerculesTest, ConfigurationSwitchGuardsGraphicsAndTheSecondPage) {
  uint8_t value = 0;
  // Power on: 0xB8000 belongs to no one and graphics cannot be selected.
  EXPECT_FALSE(pc::video::write(0xB8000, 0x12));
  EXPECT_FALSE(pc::video::read(0xB8000, value));
  EXPECT_EQ(value, 0xFF);
  // Without the switch, the graphics bit in the mode port leaves the picture as text.
  out(0x3B8, 0x0A);
  EXPECT_EQ(pc::video::scan_out().kind, pc::Picture::Kind::text);

  enter_graphics();
  poke(0xB800, 0, 0x80); // page 1
  EXPECT_EQ(peek(0xB800, 0), 0x80);
  // Page 1 was written, but page 0 is shown, so the pixel stays black.
  EXPECT_EQ(pixel(pc::video::scan_out(), 0, 0), 0u);
  out(0x3B8, 0x8A); // show page 1
  EXPECT_EQ(pixel(pc::video::scan_out(), 0, 0), 0xFFFFFFu);
}

TEST_F(HerculesTest, BiosTextModeIsMonochromeAtB000) {
  enter_graphics();
  poke(0xB000, 0, 0xFF);
  pc::video::set_mode(3);
  pc::Picture picture = pc::video::scan_out();
  ASSERT_EQ(picture.kind, pc::Picture::Kind::text);
  EXPECT_TRUE(picture.text.monochrome);
  EXPECT_EQ(picture.text.cells[0], 0x0720);
  EXPECT_EQ(picture.text.cursor_start, 11);
  EXPECT_EQ(picture.text.cursor_end, 12);
  poke(0xB000, 2 * 80, 'H');
  poke(0xB000, 2 * 80 + 1, 0x70);
  EXPECT_EQ(pc::video::scan_out().text.cells[80], 0x7000 | 'H');
}

} // namespace
