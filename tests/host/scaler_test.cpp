#include <gtest/gtest.h>

#include "host/scaler.h"

namespace {

host::Image image(int w, int h, std::vector<uint32_t> pixels) {
  return {w, h, std::move(pixels)};
}

std::vector<uint32_t> scaled(const host::Image &source, int w, int h) {
  host::Scaler scaler;
  scaler.configure(source.width, source.height, w, h);
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  scaler.scale(source, {0, 0, w, h}, out.data(), w);
  return out;
}

TEST(Scaler, WholeMultiplesStaySharpAndOnlyEdgesBlend) {
  host::Image two = image(2, 1, {0x000000, 0xFEFEFE});
  EXPECT_EQ(scaled(two, 4, 2),
            (std::vector<uint32_t>{0, 0, 0xFEFEFE, 0xFEFEFE, 0, 0, 0xFEFEFE, 0xFEFEFE}));
  // 2 -> 3: twice as wide, then down: the middle column is the edge.
  EXPECT_EQ(scaled(two, 3, 1), (std::vector<uint32_t>{0, 0x7F7F7F, 0xFEFEFE}));
}

TEST(Scaler, ChangesMapToTheTargetPixelsTheyTouch) {
  host::Image before = image(4, 2, std::vector<uint32_t>(8, 0));
  host::Image after = before;
  after.pixels[1 * 4 + 2] = 0xFFFFFF;
  host::Rect changed = host::changed_rect(before, after);
  EXPECT_EQ(changed.x, 2);
  EXPECT_EQ(changed.y, 1);
  EXPECT_EQ(changed.w, 1);
  EXPECT_EQ(changed.h, 1);
  EXPECT_TRUE(host::changed_rect(after, after).empty());

  host::Scaler scaler;
  scaler.configure(4, 2, 8, 4); // exactly twice: the pixel's own 2x2 block
  host::Rect target = scaler.target_of(changed);
  EXPECT_EQ(target.x, 4);
  EXPECT_EQ(target.y, 2);
  EXPECT_EQ(target.w, 2);
  EXPECT_EQ(target.h, 2);
}

} // namespace
