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
  std::vector<host::RowRun> runs;
  scaler.scale(source, nullptr, out.data(), w, runs);
  return out;
}

TEST(Scaler, WholeMultiplesStaySharpAndOnlyEdgesBlend) {
  host::Image two = image(2, 1, {0x000000, 0xFEFEFE});
  EXPECT_EQ(scaled(two, 4, 2),
            (std::vector<uint32_t>{0, 0, 0xFEFEFE, 0xFEFEFE, 0, 0, 0xFEFEFE, 0xFEFEFE}));
  // 2 -> 3: twice as wide, then down: the middle column is the edge.
  EXPECT_EQ(scaled(two, 3, 1), (std::vector<uint32_t>{0, 0x7F7F7F, 0xFEFEFE}));
}

TEST(Scaler, ChangedRowsRedrawExactlyTheTargetRowsThatReadThem) {
  // 350 rows to 960: three times, then down, so target rows blend two
  // source rows here and there.
  host::Image source = image(16, 350, std::vector<uint32_t>(16 * 350, 0x204060));
  host::Scaler scaler;
  scaler.configure(16, 350, 40, 960);
  std::vector<uint32_t> window(40 * 960);
  std::vector<host::RowRun> runs;
  scaler.scale(source, nullptr, window.data(), 40, runs);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].count, 960);

  std::vector<uint8_t> changed(350, 0);
  for (int row : {0, 100, 101, 349}) {
    changed[static_cast<size_t>(row)] = 1;
    for (int x = 0; x < 16; ++x)
      source.pixels[static_cast<size_t>(row) * 16 + x] = 0xFFFFFFu - static_cast<uint32_t>(x);
  }
  runs.clear();
  scaler.scale(source, changed.data(), window.data(), 40, runs);
  // The same pixels as scaling it all again, from a few runs of rows.
  EXPECT_EQ(window, scaled(source, 40, 960));
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[0].first, 0);
  EXPECT_EQ(runs[2].first + runs[2].count, 960);
  int drawn = 0;
  for (const host::RowRun &run : runs)
    drawn += run.count;
  EXPECT_LT(drawn, 20); // about 2.7 target rows per source row
}

} // namespace
