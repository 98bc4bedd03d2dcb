/*
 * Maps each target column and row to at most two neighbouring source pixels with a weight of
 * 0..256 (a tap), then fills the target row by row. Each source row that is needed is scaled
 * across once into one of two cached buffers, picked by the row's parity, and each target row
 * either copies one buffer or blends two of them vertically. configure() must run before scale():
 * it builds the taps, decides whether columns can be taken by nearest neighbour or plain doubling,
 * and sizes the buffers.
 */
#include "host/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {

namespace {

// w/256 of q and the rest of p, per channel; exact when w is 0 or p == q.
inline uint32_t mix(uint32_t p, uint32_t q, uint32_t w) {
  // Red and blue share one multiply: the mask leaves eight zero bits between them, and each
  // product is at most 255 * 256, so neither spills into the other before the shift.
  uint32_t rb = ((p & 0xFF00FF) * (256 - w) + (q & 0xFF00FF) * w) >> 8 & 0xFF00FF;
  uint32_t g = ((p & 0x00FF00) * (256 - w) + (q & 0x00FF00) * w) >> 8 & 0x00FF00;
  return rb | g;
}

// Built for AVX2 as well where the compiler can, chosen at run time: these
// two loops are most of the scaler's time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KX_VECTOR_CLONES
#endif

// mix() on every pixel, done byte by byte so that it vectorises with
// 16-bit multiplies: the same numbers, as no channel carries into the next.
KX_VECTOR_CLONES void blend_rows(const uint32_t *upper, const uint32_t *lower, uint32_t w,
                                 uint32_t *out, size_t width) {
  const uint8_t *__restrict p = reinterpret_cast<const uint8_t *>(upper);
  const uint8_t *__restrict q = reinterpret_cast<const uint8_t *>(lower);
  uint8_t *__restrict o = reinterpret_cast<uint8_t *>(out);
  // wp + wq is 256, so each byte's sum is at most 255 * 256 = 65280 and fits the 16-bit cast
  // without overflow.
  const uint16_t wq = static_cast<uint16_t>(w), wp = static_cast<uint16_t>(256 - w);
  for (size_t i = 0; i < 4 * width; ++i)
    o[i] = static_cast<uint8_t>(static_cast<uint16_t>(p[i] * wp + q[i] * wq) >> 8);
}

// Every pixel twice, as 640 columns into 1280.
KX_VECTOR_CLONES void double_pixels(const uint32_t *__restrict in, uint32_t *__restrict out,
                                    size_t count) {
  // count is the number of input pixels; out must hold 2 * count.
  for (size_t i = 0; i < count; ++i) {
    out[2 * i] = in[i];
    out[2 * i + 1] = in[i];
  }
}

} // namespace

// Nearest neighbour up to the whole multiple, then linear down: source 320 to target 1000 gives
// factor 4 and prescaled 1280. At i = 3, u = 3.5 * 1.28 - 0.5 = 3.98, so i0 = 3 and i1 = 4 fall on
// source pixels 0 and 1, with w = lround(0.98 * 256) = 251.
std::vector<Scaler::Tap> Scaler::taps(int source, int target) {
  std::vector<Tap> out(static_cast<size_t>(target));
  // Rounds up, so prescaled is never smaller than target; at least 1 when the target is smaller
  // than the source.
  int factor = std::max(1, (target + source - 1) / source);
  int prescaled = source * factor;
  for (int i = 0; i < target; ++i) {
    // Centre of target pixel i mapped into prescaled pixels; the clamp keeps the edge pixels from
    // reading outside.
    double u = (i + 0.5) * prescaled / target - 0.5;
    u = std::clamp(u, 0.0, prescaled - 1.0);
    int i0 = static_cast<int>(u);
    int i1 = std::min(i0 + 1, prescaled - 1);
    // Both prescaled pixels inside one source pixel leave a == b and w 0: the crisp middle of a
    // pixel.
    Tap tap{i0 / factor, i1 / factor, 0};
    if (tap.a != tap.b)
      tap.w = static_cast<uint32_t>(std::lround((u - i0) * 256));
    // A weight that rounds to 0 makes the tap a pure copy, which lets configure() detect
    // nearest-neighbour columns.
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
  nearest_columns_.clear();
  // Only when every column is a copy are the source columns listed, so an empty list means at
  // least one column blends.
  if (std::all_of(columns_.begin(), columns_.end(), [](const Tap &tap) { return tap.w == 0; }))
    for (const Tap &tap : columns_)
      nearest_columns_.push_back(tap.a);
  // Doubling needs column x to read source pixel x / 2 for every x; any other mapping falls back
  // to the list.
  doubled_ = !nearest_columns_.empty() && target_w == 2 * source_w;
  for (int x = 0; doubled_ && x < target_w; ++x)
    doubled_ = nearest_columns_[static_cast<size_t>(x)] == x / 2;
  for (auto &row : across_)
    row.assign(static_cast<size_t>(target_w), 0);
}

const uint32_t *Scaler::across(const Image &source, int row, int slot) {
  uint32_t *out = across_[slot].data();
  // The cache is only valid within one scale() call, which resets across_row_ first.
  if (across_row_[slot] == row)
    return out;
  across_row_[slot] = row;
  const uint32_t *in = &source.pixels[static_cast<size_t>(row) * source.width];
  size_t n = columns_.size();
  // With doubling, n is 2 * source width, so n / 2 source pixels fill the whole row.
  if (doubled_) {
    double_pixels(in, out, n / 2);
    return out;
  }
  if (!nearest_columns_.empty()) {
    for (size_t x = 0; x < n; ++x)
      out[x] = in[nearest_columns_[x]];
    return out;
  }
  for (size_t x = 0; x < n; ++x) {
    const Tap &tap = columns_[x];
    out[x] = mix(in[tap.a], in[tap.b], tap.w);
  }
  return out;
}

void Scaler::scale(const Image &source, const uint8_t *changed_rows, uint32_t *target, int pitch,
                   std::vector<RowRun> &runs) {
  // Forgetting the cached rows is needed because the source pixels may differ from the last call.
  across_row_[0] = across_row_[1] = -1; // the source is new
  const size_t width = columns_.size();
  const Tap *previous = nullptr;
  for (int y = 0; y < static_cast<int>(rows_.size()); ++y) {
    const Tap &tap = rows_[static_cast<size_t>(y)];
    // Rows whose two source rows are both unchanged are left as they are; previous is cleared so
    // the next row is not copied from one skipped here.
    if (changed_rows && !changed_rows[tap.a] && !changed_rows[tap.b]) {
      previous = nullptr;
      continue;
    }
    uint32_t *out = target + static_cast<size_t>(y) * pitch;
    // Identical taps give an identical row, so the row just written above is copied instead of
    // scaled again.
    if (previous && previous->a == tap.a && previous->b == tap.b && previous->w == tap.w) {
      std::memcpy(out, out - pitch, width * 4); // the same as the row above
    } else if (tap.w == 0) {
      // b is a or a + 1, so the parity slots keep both rows of a blend cached at once.
      std::memcpy(out, across(source, tap.a, tap.a & 1), width * 4);
    } else {
      blend_rows(across(source, tap.a, tap.a & 1), across(source, tap.b, tap.b & 1), tap.w, out,
                 width);
    }
    previous = &tap;
    // runs is appended to, not cleared: consecutive written rows extend the last run, a gap starts
    // a new one.
    if (!runs.empty() && runs.back().first + runs.back().count == y)
      ++runs.back().count;
    else
      runs.push_back({y, 1});
  }
}

} // namespace host
