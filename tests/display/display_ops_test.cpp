/*
 * Tests the display drawing routines on every build's adapter, reading the screen back through
 * Screen snapshots. EveryBuild runs each case once per entry in kAllBuilds after powering on in
 * graphics. The Ega, Cga and Hercules cases check behaviour only those adapters have: EGA colour
 * XOR and replace mode, CGA sprites carrying their own colours, and Hercules memory banks. Most
 * cases draw, take a snapshot and compare units, pixels or whole screens with an earlier snapshot.
 */
#include <algorithm>
#include <vector>

#include "display/tables.h"
#include "display_test_util.h"
#include "pc/pc.h"

using namespace display_test;

namespace {

const uint8_t kArrowPixels[] = {0xF0, 0x0F, 0x81, 0xFF, 0x3C, 0x5A, 0xA5, 0xC3, 0x18, 0xE7};
const Sprite kArrow = {2, 5, kArrowPixels};
const uint8_t kBlockPixels[] = {0xFF, 0xFF, 0xFF, 0xFF};
const Sprite kBlock = {1, 4, kBlockPixels}; // 4 units, all pairs "11"
const uint8_t kLowPairPixels[] = {0x55, 0x55};
const Sprite kLowPairs = {1, 2, kLowPairPixels}; // CGA colour 1 in every pixel

class EveryBuild : public ::testing::TestWithParam<DisplayAdapter> {
protected:
  void SetUp() override { power_on_in_graphics(GetParam()); }
  // The top row of the ground band, which also ends the play area the tests clear.
  int ground() const { return v(330, 180); }
};

// Each build's name becomes the test name's suffix.
INSTANTIATE_TEST_SUITE_P(Display, EveryBuild, ::testing::ValuesIn(kAllBuilds),
                         [](const auto &info) { return std::string(build_name(info.param)); });

// The filled rows and a sprite across their edge make the background non-blank, so the drawing
// pair must restore mixed content. x values 20 to 23 try each of the four unit positions within a
// byte, and 311 tries the right edge.
TEST_P(EveryBuild, SpriteDrawnTwiceLeavesTheScreenAsItWas) {
  set_draw_colour(3);
  fill_rows(40, 60);
  set_draw_colour(12);
  draw_sprite(kArrow, 10, 38); // straddles the filled rows' top edge
  Screen before;
  for (int16_t x : {20, 21, 22, 23, 311}) {
    set_draw_colour(9);
    draw_sprite(kArrow, x, 45);
    Screen drawn;
    EXPECT_FALSE(drawn.equals(before)) << "x " << x;
    set_draw_colour(9);
    draw_sprite(kArrow, x, 45);
    EXPECT_TRUE(Screen().equals(before)) << "x " << x;
  }
}

TEST_P(EveryBuild, SpriteLandsOnItsUnitsWithTheSpillInTheNextByte) {
  // 0xFF at x = 5 covers units 5..8, crossing from byte 1 into byte 2.
  const uint8_t pixels[] = {0xFF};
  set_draw_colour(15);
  draw_sprite(Sprite{1, 1, pixels}, 5, 100);
  Screen screen;
  // Only units 5..8 are lit; units 0..4 and 9..11 stay clear on both sides of the spill.
  for (int x = 0; x < 12; ++x)
    EXPECT_EQ(screen.unit(x, 100) != 0, x >= 5 && x <= 8) << "unit " << x;
}

// At x = 8 the 4-unit block fills exactly one byte, so units 7 and 12..15 on either side must keep
// their filled colour while every unit inside changes.
TEST_P(EveryBuild, AtAMultipleOfFourTheSpillByteStaysUnchanged) {
  set_draw_colour(3);
  fill_rows(100, 104);
  Screen before;
  set_draw_colour(14);
  draw_sprite(kBlock, 8, 100);
  Screen after;
  for (int y = 100; y < 104; ++y) {
    for (int x = 8; x < 12; ++x)
      EXPECT_NE(after.unit(x, y), before.unit(x, y)) << x << "," << y;
    for (int x : {7, 12, 13, 14, 15})
      EXPECT_EQ(after.unit(x, y), before.unit(x, y)) << x << "," << y;
  }
}

// Rows up to ground() + 20, capped at 200, are filled; then rows 20..ground() are cleared and the
// band is redrawn. Rows 0..19 must survive, and the cleared area is sampled every 7th row and
// every 3rd pixel.
TEST_P(EveryBuild, ClearingThePlayAreaKeepsTheStatusLine) {
  set_draw_colour(3);
  fill_rows(0, ground() + 20 > 200 ? 200 : ground() + 20);
  Screen before;
  set_draw_colour(0);
  fill_rows(20, ground());
  draw_ground_band();
  Screen after;
  for (int y = 0; y < 20; ++y)
    EXPECT_TRUE(after.row_equals(before, y)) << "row " << y;
  for (int y = 20; y < ground(); y += 7)
    for (int px = 0; px < after.width(); px += 3)
      ASSERT_EQ(after.pixel(px, y), 0) << px << "," << y;
}

// The expected units trace each line's steps: (0,30) to (3,31) lights two units per row, equal
// ends light one unit, and the steep leftward line moves x down once every two or three rows.
TEST_P(EveryBuild, LineStepsAsDrawnAndEqualEndsPlotOneUnit) {
  set_draw_colour(15);
  draw_line(0, 30, 3, 31);
  draw_line(50, 60, 50, 60);
  draw_line(70, 70, 67, 79); // steep, leftwards
  Screen screen;
  std::vector<std::pair<int, int>> lit;
  for (int y = 28; y < 82; ++y)
    for (int x = 0; x < 80; ++x)
      if (screen.unit(x, y) != 0)
        lit.emplace_back(x, y);
  std::vector<std::pair<int, int>> expected = {{0, 30},  {1, 30},  {2, 31},  {3, 31},  {50, 60},
                                               {70, 70}, {70, 71}, {69, 72}, {69, 73}, {69, 74},
                                               {68, 75}, {68, 76}, {68, 77}, {67, 78}, {67, 79}};
  // Sorted by row, then column, to match the scan order that builds lit.
  std::sort(expected.begin(), expected.end(), [](auto a, auto b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
  });
  EXPECT_EQ(lit, expected);
}

// With XOR on, the four corners cancel on EGA while Hercules and CGA still show them; the edge
// midpoints and the units next to corners stay lit, and the centre stays empty.
TEST_P(EveryBuild, RectangleCornersCancelInXorOnEgaOnly) {
  set_draw_colour(15);
  draw_sprite(kBlock, 200, 100); // leaves XOR combining on, as the briefings do
  draw_rectangle(10, 40, 30, 60);
  Screen screen;
  bool corners_drawn =
      g_build.adapter == DisplayAdapter::hercules || g_build.adapter == DisplayAdapter::cga;
  for (auto [x, y] : {std::pair{10, 40}, {30, 40}, {30, 60}, {10, 60}})
    EXPECT_EQ(screen.unit(x, y) != 0, corners_drawn) << x << "," << y;
  for (auto [x, y] : {std::pair{20, 40}, {30, 50}, {20, 60}, {10, 50}, {11, 40}, {10, 59}})
    EXPECT_NE(screen.unit(x, y), 0) << x << "," << y;
  EXPECT_EQ(screen.unit(20, 50), 0);
}

// Checks from one row above to one row below the 14-row band: CGA paints it solid, while Hercules
// and the other builds light every odd pixel, the others in colour 7 whatever colour was set.
TEST_P(EveryBuild, GroundBand) {
  set_draw_colour(2);
  draw_ground_band();
  Screen screen;
  int top = ground();
  for (int y = top - 1; y <= top + 14; ++y)
    for (int px = 0; px < screen.width(); ++px) {
      bool in_band = y >= top && y < top + 14;
      int expected = 0;
      switch (g_build.adapter) {
      case DisplayAdapter::cga:
        expected = in_band ? 1 : 0; // solid light green
        break;
      case DisplayAdapter::hercules:
        expected = in_band && px % 2 == 1 ? 1 : 0;
        break;
      default:
        expected = in_band && px % 2 == 1 ? 7 : 0;
        break;
      }
      ASSERT_EQ(screen.pixel(px, y), expected) << px << "," << y;
    }
}

// Colour 14 reads back as 3 on CGA, 1 on Hercules and 14 otherwise. The unit's last pixel is
// checked too, both neighbours stay dark, and a second call restores the screen.
TEST_P(EveryBuild, LandscapeUnitInvertsAndRestores) {
  set_draw_colour(14);
  Screen before;
  xor_landscape_unit(41, 150);
  Screen drawn;
  int expected = g_build.adapter == DisplayAdapter::cga        ? 3
                 : g_build.adapter == DisplayAdapter::hercules ? 1
                                                               : 14;
  EXPECT_EQ(drawn.unit(41, 150), expected);
  EXPECT_EQ(drawn.pixel(41 * Screen::unit_pixels() + Screen::unit_pixels() - 1, 150), expected);
  EXPECT_EQ(drawn.unit(40, 150), 0);
  EXPECT_EQ(drawn.unit(42, 150), 0);
  xor_landscape_unit(41, 150);
  EXPECT_TRUE(Screen().equals(before));
}

class Ega : public ::testing::TestWithParam<DisplayAdapter> {
protected:
  void SetUp() override { power_on_in_graphics(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Display, Ega,
                         ::testing::Values(DisplayAdapter::ega_hi, DisplayAdapter::ega_lo),
                         [](const auto &info) { return std::string(build_name(info.param)); });

// Even over a filled area, drawing in colour 0 leaves the EGA screen unchanged.
TEST_P(Ega, ColourZeroChangesNothing) {
  set_draw_colour(6);
  fill_rows(60, 70);
  Screen before;
  set_draw_colour(0);
  draw_sprite(kArrow, 33, 58);
  EXPECT_TRUE(Screen().equals(before));
}

// The blocks at (40,80) and (42,82) overlap on units 42..43, rows 82..83, where the colour is 5 ^
// 10; redrawing the first block clears its own area and leaves 10 in the overlap.
TEST_P(Ega, OverlappingSpritesShowTheXorOfTheirColours) {
  set_draw_colour(5);
  draw_sprite(kBlock, 40, 80);
  set_draw_colour(10);
  draw_sprite(kBlock, 42, 82);
  Screen both;
  EXPECT_EQ(both.unit(40, 80), 5);
  EXPECT_EQ(both.unit(43, 83), 5 ^ 10);
  EXPECT_EQ(both.unit(45, 85), 10);
  set_draw_colour(5);
  draw_sprite(kBlock, 40, 80);
  Screen one;
  EXPECT_EQ(one.unit(40, 80), 0);
  EXPECT_EQ(one.unit(43, 83), 10);
}

// draw_ground_band must not change the colour in force: the later draw_opaque still paints in 4.
TEST_P(Ega, GroundBandLeavesTheCurrentColourInForce) {
  set_draw_colour(4);
  draw_ground_band();
  draw_opaque(kBlock, 10, 50);
  EXPECT_EQ(Screen().unit(40, 50), 4);
}

// Replace mode set by draw_opaque lasts until the next set_draw_colour call.
TEST_P(Ega, SpriteAfterOpaqueWithoutColourReplaces) {
  set_draw_colour(3);
  draw_opaque(kBlock, 10, 50);
  draw_sprite(kLowPairs, 40, 50); // no set_draw_colour: replace, not XOR
  Screen screen;
  EXPECT_EQ(screen.pixel(80, 50), 3);
  EXPECT_EQ(screen.pixel(81, 50), 3); // XOR would have cleared it
}

// On CGA the sprite's own bit pairs give its colour, not set_draw_colour: the block reads 3, the
// low pairs read 1, and their overlap reads 3 ^ 1 = 2.
TEST(Cga, SpritesCarryTheirOwnColoursAndOverlapByXor) {
  power_on_in_graphics(DisplayAdapter::cga);
  set_draw_colour(14);
  draw_sprite(kBlock, 40, 80);    // yellow
  draw_sprite(kLowPairs, 42, 81); // light green
  Screen screen;
  EXPECT_EQ(screen.unit(40, 80), 3);
  EXPECT_EQ(screen.unit(42, 81), 2); // yellow over light green: light red
  EXPECT_EQ(screen.unit(44, 81), 1);
}

// The CGA mode is 320 by 200; set_background(0x11) changes the scanned-out colour, and restoring
// g_background_byte brings pixel 0 back to 0.
TEST(Cga, ModeAndBackground) {
  power_on_in_graphics(DisplayAdapter::cga);
  Screen screen;
  EXPECT_EQ(screen.width(), 320);
  EXPECT_EQ(screen.height(), 200);
  EXPECT_EQ(g_background_byte, 0x10);
  set_background(0x11);
  EXPECT_EQ(pc::scan_out().pixels[100 * 320], 0x0000AAu); // blue background
  set_background(g_background_byte);
  EXPECT_EQ(Screen().pixel(0, 100), 0);
}

// Memory at segment 0xB000 is dirtied every 97 bytes across 32 KB, and set_graphics_mode must
// clear all of it; the mode is 720 by 348.
TEST(Hercules, ModeSetShowsAClearedGraphicsPage) {
  power_on_in_graphics(DisplayAdapter::hercules);
  for (uint16_t offset = 0; offset < 0x8000; offset += 97)
    pc::poke(0xB000, offset, 0xFF);
  set_graphics_mode();
  Screen screen;
  EXPECT_EQ(screen.width(), 720);
  EXPECT_EQ(screen.height(), 348);
  for (uint16_t offset = 0; offset < 0x8000; offset += 97)
    ASSERT_EQ(pc::peek(0xB000, offset), 0) << offset;
  EXPECT_EQ(g_background_byte, 0x10);
}

// Row y lives in bank y % 4, banks are 0x2000 bytes apart and each row takes 90 bytes, so units
// 356..359 fall in byte 89 of the row. For example, row 345 is at 8192 + 86 * 90 + 89 = 16021.
TEST(Hercules, RowsInterleaveOverFourBanks) {
  power_on_in_graphics(DisplayAdapter::hercules);
  set_draw_colour(15);
  draw_sprite(kBlock, 356, 345); // the right edge: units 356..359
  for (int y = 345; y < 349; ++y) {
    uint16_t offset = static_cast<uint16_t>((y % 4) * 0x2000 + (y / 4) * 90 + 89);
    EXPECT_EQ(pc::peek(0xB000, offset), 0xFF) << "row " << y;
  }
  Screen screen;
  // Pixel 719, the last of a 720-pixel row, is lit.
  EXPECT_EQ(screen.pixel(719, 347), 1);
}

} // namespace
