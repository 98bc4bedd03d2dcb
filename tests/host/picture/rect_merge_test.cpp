// Rectangles for the display server: fewer where that wastes little, and
// never a pixel of the input left out.
#include <gtest/gtest.h>

#include <vector>

#include "host/picture/rect_merge.h"

namespace {

using host::Rect;

// Tests each pixel of r against every box; slow, but exact.
bool covers(const std::vector<Rect> &boxes, const Rect &r) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      bool inside = false;
      for (const Rect &b : boxes)
        inside |= x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
      if (!inside)
        return false;
    }
  return true;
}

// Rows one pixel high and 32 wide, each shifted x_step to the right. At step 1 over 24 rows the
// bounding box is 55 wide and 32/55 filled; at step 8 over 200 rows it is 1624 wide with only 32
// per row filled.
std::vector<Rect> staircase(int rows, int x_step) {
  std::vector<Rect> out;
  for (int y = 0; y < rows; ++y)
    out.push_back({100 + x_step * y, 50 + y, 32, 1});
  return out;
}

TEST(MergeRects, JoinsWhatWastesLittleAndCoversEverything) {
  struct Case {
    const char *name;
    std::vector<Rect> rects;
    size_t fewest, most; // rectangles after
  };
  const Case cases[] = {
      {"nothing", {}, 0, 0},
      {"one", {{5, 5, 10, 10}}, 1, 1},
      {"rows of one span", {{0, 0, 1280, 1}, {0, 1, 1280, 2}, {0, 3, 1280, 1}}, 1, 1},
      {"a sprite moving down a slope", staircase(24, 1), 1, 1},
      {"a long steep diagonal: one box would be mostly waste", staircase(200, 8), 4, 20},
      {"a shot at the top, the status line at the bottom",
       {{600, 10, 16, 4}, {0, 900, 1280, 60}},
       2,
       2},
      {"small pieces close together", {{10, 10, 8, 8}, {40, 12, 8, 8}, {20, 30, 8, 8}}, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Rect> rects = c.rects;
    host::merge_rects(rects);
    EXPECT_GE(rects.size(), c.fewest);
    EXPECT_LE(rects.size(), c.most);
    // Coverage is checked against the input rects, so merging may add pixels but never lose one.
    for (const Rect &r : c.rects)
      EXPECT_TRUE(covers(rects, r));
  }
}

} // namespace
