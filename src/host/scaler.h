// Scales a picture to the window the sharp way: nearest neighbour to the
// whole multiple just above the target size, then linear down to the target,
// so pixels stay crisp and only their edges are smoothed. Works on any
// rectangle of the target, so a small change costs a small update.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "host/render.h"

namespace host {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};

class Scaler {
public:
  void configure(int source_w, int source_h, int target_w, int target_h);
  bool matches(int source_w, int source_h, int target_w, int target_h) const {
    return source_w == source_w_ && source_h == source_h_ && target_w == int(columns_.size()) &&
           target_h == int(rows_.size());
  }
  // The target rectangle that depends on the source rectangle `changed`.
  Rect target_of(const Rect &changed) const;
  // Writes the target pixels of `region`; `target` points at pixel (0, 0) of
  // the target, `pitch` pixels apart from row to row.
  void scale(const Image &source, const Rect &region, uint32_t *target, int pitch) const;

private:
  struct Tap {
    int a, b;   // the two source pixels
    uint32_t w; // weight of b, 0..256
  };
  static std::vector<Tap> taps(int source, int target);
  // The first and one past the last target index reading a source index in
  // [first, last].
  static std::pair<int, int> span(const std::vector<Tap> &taps, int first, int last);
  int source_w_ = 0, source_h_ = 0;
  std::vector<Tap> columns_, rows_;
};

// The smallest rectangle holding every pixel that differs; `before` of
// another size counts as different everywhere.
Rect changed_rect(const Image &before, const Image &after);

} // namespace host
