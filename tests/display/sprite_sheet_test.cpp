/*
 * Draws six font groups with draw_sprite_sheet_page, one page per call, on each of the four
 * builds. Each page must light more than 500 pixels, and the sheet must finish within ten pages
 * with all six groups passed. A 200-row screen must need more than one page.
 */
#include "display/fonts.h"
#include "display/sprite_sheet.h"
#include "display_test_util.h"

using namespace display_test;

namespace {

class SpriteSheet : public ::testing::TestWithParam<DisplayAdapter> {};

INSTANTIATE_TEST_SUITE_P(Display, SpriteSheet, ::testing::ValuesIn(kAllBuilds),
                         [](const auto &info) { return std::string(build_name(info.param)); });

TEST_P(SpriteSheet, DrawsEveryGroupOverAsManyPagesAsItTakes) {
  power_on_in_graphics(GetParam());
  // The fonts three times over: more than a 200-line screen holds.
  const SpriteGroup groups[] = {
      sprite_group("small font", g_small_font, 15), sprite_group("large font", g_large_font, 14),
      sprite_group("small again", g_small_font, 2), sprite_group("large again", g_large_font, 3),
      sprite_group("small 3", g_small_font, 12),    sprite_group("large 3", g_large_font, 15),
  };
  SheetPosition position;
  int pages = 0;
  bool done = false;
  // The ten-page cap ends the loop if done never comes; position lives outside the loop, so each
  // call goes on from where the previous page stopped.
  while (!done && pages < 10) {
    done = draw_sprite_sheet_page(groups, 6, position);
    ++pages;
    Screen screen;
    int lit = 0;
    for (int y = 0; y < screen.height(); ++y)
      for (int px = 0; px < screen.width(); ++px)
        lit += screen.pixel(px, y) != 0;
    EXPECT_GT(lit, 500) << "page " << pages;
  }
  EXPECT_TRUE(done);
  EXPECT_EQ(position.group, 6);
  // Only a 200-row screen is sure to overflow; a taller one may hold every group on one page.
  if (visible_rows() == 200) {
    EXPECT_GT(pages, 1);
  }
}

} // namespace
