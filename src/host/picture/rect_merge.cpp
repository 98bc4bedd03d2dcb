/*
 * Makes one pass down the list, growing the last kept box with each next rectangle while the grown
 * box wastes little, else starting a new box. `covered` sums the parts' areas, so overlaps count
 * twice.
 */
#include "host/picture/rect_merge.h"

#include <algorithm>

namespace host {

namespace {

long area(const Rect &r) {
  return static_cast<long>(r.w) * r.h;
}

Rect bounding_box(const Rect &a, const Rect &b) {
  int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

void merge_rects(std::vector<Rect> &rects) {
  if (rects.size() < 2)
    return;
  size_t kept = 0;
  long covered = area(rects[0]); // pixels of the parts of rects[kept]
  for (size_t i = 1; i < rects.size(); ++i) {
    Rect box = bounding_box(rects[kept], rects[i]);
    long parts = covered + area(rects[i]);
    // For example, two 30×10 rects at x 0 and 70 give a 100×10 box of 1000 pixels. Parts are 600,
    // and 600 plus max(300, 4096) allows it, so they merge.
    if (area(box) <= parts + std::max(parts / 2, kMergeSlack)) {
      rects[kept] = box;
      covered = parts;
    } else {
      rects[++kept] = rects[i];
      covered = area(rects[i]);
    }
  }
  rects.resize(kept + 1);
}

} // namespace host
