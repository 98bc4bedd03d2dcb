#include "host/scaler.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

uint32_t blend(uint32_t p, uint32_t q, uint32_t w) { // w/256 of q
  if (w == 0 || p == q)
    return p;
  uint32_t rb = ((p & 0xFF00FF) * (256 - w) + (q & 0xFF00FF) * w) >> 8 & 0xFF00FF;
  uint32_t g = ((p & 0x00FF00) * (256 - w) + (q & 0x00FF00) * w) >> 8 & 0x00FF00;
  return rb | g;
}

} // namespace

std::vector<Scaler::Tap> Scaler::taps(int source, int target) {
  std::vector<Tap> out(static_cast<size_t>(target));
  int factor = std::max(1, (target + source - 1) / source);
  int prescaled = source * factor;
  for (int i = 0; i < target; ++i) {
    double u = (i + 0.5) * prescaled / target - 0.5;
    u = std::clamp(u, 0.0, prescaled - 1.0);
    int i0 = static_cast<int>(u);
    int i1 = std::min(i0 + 1, prescaled - 1);
    Tap tap{i0 / factor, i1 / factor, 0};
    if (tap.a != tap.b)
      tap.w = static_cast<uint32_t>(std::lround((u - i0) * 256));
    if (tap.w == 0)
      tap.b = tap.a;
    out[static_cast<size_t>(i)] = tap;
  }
  return out;
}

void Scaler::configure(int source_w, int source_h, int target_w, int target_h) {
  source_w_ = source_w;
  source_h_ = source_h;
  columns_ = taps(source_w, target_w);
  rows_ = taps(source_h, target_h);
}

std::pair<int, int> Scaler::span(const std::vector<Tap> &taps, int first, int last) {
  int n = static_cast<int>(taps.size()), begin = n, end = 0;
  for (int i = 0; i < n; ++i) {
    if (taps[static_cast<size_t>(i)].b >= first && taps[static_cast<size_t>(i)].a <= last) {
      begin = std::min(begin, i);
      end = i + 1;
    }
  }
  return {begin, end};
}

Rect Scaler::target_of(const Rect &changed) const {
  if (changed.empty())
    return {};
  auto [x0, x1] = span(columns_, changed.x, changed.x + changed.w - 1);
  auto [y0, y1] = span(rows_, changed.y, changed.y + changed.h - 1);
  return {x0, y0, x1 - x0, y1 - y0};
}

void Scaler::scale(const Image &source, const Rect &region, uint32_t *target, int pitch) const {
  for (int y = region.y; y < region.y + region.h; ++y) {
    const Tap &row = rows_[static_cast<size_t>(y)];
    const uint32_t *upper = &source.pixels[static_cast<size_t>(row.a) * source.width];
    const uint32_t *lower = &source.pixels[static_cast<size_t>(row.b) * source.width];
    uint32_t *out = target + static_cast<size_t>(y) * pitch;
    for (int x = region.x; x < region.x + region.w; ++x) {
      const Tap &column = columns_[static_cast<size_t>(x)];
      uint32_t top = blend(upper[column.a], upper[column.b], column.w);
      uint32_t bottom = row.w ? blend(lower[column.a], lower[column.b], column.w) : top;
      out[x] = blend(top, bottom, row.w);
    }
  }
}

Rect changed_rect(const Image &before, const Image &after) {
  if (before.width != after.width || before.height != after.height)
    return {0, 0, after.width, after.height};
  int x0 = after.width, x1 = -1, y0 = -1, y1 = -1;
  for (int y = 0; y < after.height; ++y) {
    const uint32_t *p = &before.pixels[static_cast<size_t>(y) * after.width];
    const uint32_t *q = &after.pixels[static_cast<size_t>(y) * after.width];
    if (std::equal(p, p + after.width, q))
      continue;
    if (y0 < 0)
      y0 = y;
    y1 = y;
    int first = 0, last = after.width - 1;
    while (p[first] == q[first])
      ++first;
    while (p[last] == q[last])
      --last;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
  }
  if (y0 < 0)
    return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

} // namespace host
