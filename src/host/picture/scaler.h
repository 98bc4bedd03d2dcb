// Scales a picture to the window the sharp way: nearest neighbour to the
// whole multiple just above the target size, then linear down to the target,
// so pixels stay crisp and only their edges are smoothed. Only the target
// rows that read a changed source row are written, so a small change costs
// a small update.
#pragma once
#include <cstdint>
#include <vector>

#include "host/picture/render.h"

namespace host {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  bool operator==(const Rect &) const = default;
};

// Columns [first, end) of a row; empty when end <= first.
struct Span {
  int first = 0, end = 0;
  bool empty() const { return end <= first; }
};

// Adds row `y`'s columns `span` to `drawn`, growing the last rectangle
// where it has the same columns and ends just above.
void add_drawn_row(std::vector<Rect> &drawn, Span span, int y);

class Scaler {
public:
  void configure(int source_w, int source_h, int target_w, int target_h);
  bool matches(int source_w, int source_h, int target_w, int target_h) const {
    return source_w == source_w_ && source_h == source_h_ && target_w == int(columns_.size()) &&
           target_h == int(rows_.size());
  }
  // Writes the target pixels that read a changed source pixel: `changed`
  // holds one span of changed columns per source row (null: everything).
  // Appends the rectangles written to `drawn`, rows with the same columns
  // merged. `target` points at pixel (0, 0) of the target, `pitch` pixels
  // apart from row to row.
  void scale(const Image &source, const Span *changed, uint32_t *target, int pitch,
             std::vector<Rect> &drawn);

  // How a target pixel reads the source: the crt look scales across the
  // same way.
  struct Tap {
    int a, b;   // the two source pixels
    uint32_t w; // weight of b, 0..256
  };
  static std::vector<Tap> taps(int source, int target);

private:
  // Columns [x0, x1) of one source row scaled across, kept while the next
  // target rows read them: made into `into` (a target row that takes the
  // row as it is) when given, else into a buffer of the slot's own.
  const uint32_t *across(const Image &source, int row, int slot, int x0, int x1,
                         uint32_t *into = nullptr);
  // The target columns that read the source columns of `span`.
  Span target_columns(Span span) const;
  int source_w_ = 0, source_h_ = 0;
  std::vector<Tap> columns_, rows_;
  // Where no column blends (a whole multiple across): the source column of
  // each target column.
  std::vector<int> nearest_columns_;
  bool doubled_ = false; // every source column twice, as 640 in a 1280 window
  std::vector<int> first_reader_, last_reader_; // per source column: target columns
  std::vector<uint32_t> across_[2];
  std::vector<uint32_t> blended_; // two source rows blended, before doubling
  int across_row_[2] = {-1, -1};
  Span across_span_[2];
  const uint32_t *across_at_[2] = {}; // where the slot's row was made
};

} // namespace host
