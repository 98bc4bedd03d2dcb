#include <gtest/gtest.h>

#include "host/picture/scaler.h"

namespace {

host::Image image(int w, int h, std::vector<uint32_t> pixels) {
  return {w, h, std::move(pixels)};
}

std::vector<uint32_t> scaled(const host::Image &source, int w, int h) {
  host::Scaler scaler;
  scaler.configure(source.width, source.height, w, h);
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  std::vector<host::Rect> drawn;
  scaler.scale(source, nullptr, out.data(), w, drawn);
  return out;
}

TEST(Scaler, WholeMultiplesStaySharpAndOnlyEdgesBlend) {
  host::Image two = image(2, 1, {0x000000, 0xFEFEFE});
  EXPECT_EQ(scaled(two, 4, 2),
            (std::vector<uint32_t>{0, 0, 0xFEFEFE, 0xFEFEFE, 0, 0, 0xFEFEFE, 0xFEFEFE}));
  // 2 -> 3: twice as wide, then down: the middle column is the edge.
  EXPECT_EQ(scaled(two, 3, 1), (std::vector<uint32_t>{0, 0x7F7F7F, 0xFEFEFE}));
  // Columns doubled, rows 2 -> 3: the middle row blends the two, pixel by
  // pixel as they are doubled.
  host::Image square = image(2, 2, {0x000000, 0xFEFEFE, 0xFEFEFE, 0x020406});
  EXPECT_EQ(scaled(square, 4, 3),
            (std::vector<uint32_t>{0, 0, 0xFEFEFE, 0xFEFEFE, 0x7F7F7F, 0x7F7F7F, 0x808182, 0x808182,
                                   0xFEFEFE, 0xFEFEFE, 0x020406, 0x020406}));
}

TEST(Scaler, ChangesRedrawExactlyTheTargetPixelsThatReadThem) {
  // 640x350 into 1280x960: columns doubled; rows three times, then down,
  // so that target rows blend two source rows here and there. And into a
  // window narrower than the picture.
  for (int target_w : {1280, 500}) {
    SCOPED_TRACE(target_w);
    host::Image source = image(640, 350, std::vector<uint32_t>(640 * 350, 0x204060));
    host::Scaler scaler;
    scaler.configure(640, 350, target_w, 960);
    std::vector<uint32_t> window(size_t(target_w) * 960);
    std::vector<host::Rect> drawn;
    scaler.scale(source, nullptr, window.data(), target_w, drawn);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].h, 960);

    std::vector<host::Span> changed(350);
    for (int row : {0, 100, 101, 349}) {
      changed[static_cast<size_t>(row)] = {row / 2, row / 2 + 7};
      for (int x = row / 2; x < row / 2 + 7; ++x)
        source.pixels[static_cast<size_t>(row) * 640 + x] = 0xFFFFFFu - static_cast<uint32_t>(x);
    }
    std::vector<uint32_t> before = window;
    drawn.clear();
    scaler.scale(source, changed.data(), window.data(), target_w, drawn);
    // The same pixels as scaling it all again, from a few small rectangles
    // that hold every pixel that changed.
    EXPECT_EQ(window, scaled(source, target_w, 960));
    int area = 0;
    for (const host::Rect &r : drawn)
      area += r.w * r.h;
    EXPECT_LT(area, 40 * 20);
    for (int y = 0; y < 960; ++y)
      for (int x = 0; x < target_w; ++x) {
        size_t at = size_t(y) * target_w + x;
        if (before[at] == window[at])
          continue;
        bool inside = false;
        for (const host::Rect &r : drawn)
          inside |= x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        ASSERT_TRUE(inside) << x << "," << y;
      }
  }
}

} // namespace
