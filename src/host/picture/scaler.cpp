#include "host/picture/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host {

void add_drawn_row(std::vector<Rect> &drawn, Span span, int y) {
  Rect *last = drawn.empty() ? nullptr : &drawn.back();
  if (last && last->x == span.first && last->w == span.end - span.first && last->y + last->h == y)
    ++last->h;
  else
    drawn.push_back({span.first, y, span.end - span.first, 1});
}

namespace {

// w/256 of q and the rest of p, per channel; exact when w is 0 or p == q.
inline uint32_t mix(uint32_t p, uint32_t q, uint32_t w) {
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
  const uint16_t wq = static_cast<uint16_t>(w), wp = static_cast<uint16_t>(256 - w);
  for (size_t i = 0; i < 4 * width; ++i)
    o[i] = static_cast<uint8_t>(static_cast<uint16_t>(p[i] * wp + q[i] * wq) >> 8);
}

// Every pixel twice, as 640 columns into 1280.
KX_VECTOR_CLONES void double_pixels(const uint32_t *__restrict in, uint32_t *__restrict out,
                                    size_t count) {
  for (size_t i = 0; i < count; ++i) {
    out[2 * i] = in[i];
    out[2 * i + 1] = in[i];
  }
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
  nearest_columns_.clear();
  if (std::all_of(columns_.begin(), columns_.end(), [](const Tap &tap) { return tap.w == 0; }))
    for (const Tap &tap : columns_)
      nearest_columns_.push_back(tap.a);
  doubled_ = !nearest_columns_.empty() && target_w == 2 * source_w;
  for (int x = 0; doubled_ && x < target_w; ++x)
    doubled_ = nearest_columns_[static_cast<size_t>(x)] == x / 2;
  for (auto &row : across_)
    row.assign(static_cast<size_t>(target_w), 0);
  // Taps read nondecreasing source columns from left to right.
  first_reader_.assign(static_cast<size_t>(source_w), target_w);
  last_reader_.assign(static_cast<size_t>(source_w), -1);
  for (int x = 0; x < target_w; ++x) {
    const Tap &tap = columns_[static_cast<size_t>(x)];
    for (int sx : {tap.a, tap.b}) {
      first_reader_[static_cast<size_t>(sx)] = std::min(first_reader_[static_cast<size_t>(sx)], x);
      last_reader_[static_cast<size_t>(sx)] = std::max(last_reader_[static_cast<size_t>(sx)], x);
    }
  }
  // A source column no target column reads (when shrinking) takes its
  // neighbours' readers, so that a span starting or ending there still maps.
  for (int sx = 1; sx < source_w; ++sx)
    last_reader_[static_cast<size_t>(sx)] =
        std::max(last_reader_[static_cast<size_t>(sx)], last_reader_[static_cast<size_t>(sx - 1)]);
  for (int sx = source_w - 2; sx >= 0; --sx)
    first_reader_[static_cast<size_t>(sx)] = std::min(first_reader_[static_cast<size_t>(sx)],
                                                      first_reader_[static_cast<size_t>(sx + 1)]);
}

Span Scaler::target_columns(Span span) const {
  if (span.empty())
    return {};
  return {first_reader_[static_cast<size_t>(span.first)],
          last_reader_[static_cast<size_t>(span.end - 1)] + 1};
}

const uint32_t *Scaler::across(const Image &source, int row, int slot, int x0, int x1,
                               uint32_t *into) {
  Span &have = across_span_[slot];
  if (across_row_[slot] == row && have.first <= x0 && x1 <= have.end)
    return across_at_[slot];
  uint32_t *out = into ? into : across_[slot].data();
  across_row_[slot] = row;
  across_at_[slot] = out;
  have = {x0, x1};
  const uint32_t *in = &source.pixels[static_cast<size_t>(row) * source.width];
  if (doubled_) {
    // Whole source pixels: at most one column either side of the span more,
    // which takes the value it would take in a whole redraw.
    int first = x0 / 2, end = (x1 + 1) / 2;
    have = {2 * first, 2 * end};
    double_pixels(in + first, out + 2 * first, static_cast<size_t>(end - first));
    return out;
  }
  if (!nearest_columns_.empty()) {
    for (int x = x0; x < x1; ++x)
      out[x] = in[nearest_columns_[static_cast<size_t>(x)]];
    return out;
  }
  for (int x = x0; x < x1; ++x) {
    const Tap &tap = columns_[static_cast<size_t>(x)];
    out[x] = mix(in[tap.a], in[tap.b], tap.w);
  }
  return out;
}

void Scaler::scale(const Image &source, const Span *changed, uint32_t *target, int pitch,
                   std::vector<Rect> &drawn) {
  across_row_[0] = across_row_[1] = -1; // the source is new
  const Span all{0, static_cast<int>(columns_.size())};
  const Tap *previous = nullptr;
  Span previous_span;
  for (int y = 0; y < static_cast<int>(rows_.size()); ++y) {
    const Tap &tap = rows_[static_cast<size_t>(y)];
    Span span = all;
    if (changed) {
      Span a = changed[tap.a], b = changed[tap.b];
      Span source_span = a.empty()   ? b
                         : b.empty() ? a
                                     : Span{std::min(a.first, b.first), std::max(a.end, b.end)};
      span = target_columns(source_span);
    }
    if (span.empty()) {
      previous = nullptr;
      continue;
    }
    uint32_t *out = target + static_cast<size_t>(y) * pitch;
    size_t bytes = static_cast<size_t>(span.end - span.first) * 4;
    if (previous && previous->a == tap.a && previous->b == tap.b && previous->w == tap.w &&
        previous_span.first == span.first && previous_span.end == span.end) {
      std::memcpy(out + span.first, out - pitch + span.first, bytes); // as the row above
    } else if (tap.w == 0) {
      // Made straight into this row, unless an earlier row made it already.
      const uint32_t *row = across(source, tap.a, tap.a & 1, span.first, span.end, out);
      if (row != out)
        std::memcpy(out + span.first, row + span.first, bytes);
    } else if (doubled_) {
      // Blending commutes with doubling: blend the source's pixels, half as
      // many, then double them.
      int first = span.first / 2, end = (span.end + 1) / 2;
      const uint32_t *upper = &source.pixels[static_cast<size_t>(tap.a) * source.width];
      const uint32_t *lower = &source.pixels[static_cast<size_t>(tap.b) * source.width];
      blended_.resize(static_cast<size_t>(source.width));
      blend_rows(upper + first, lower + first, tap.w, blended_.data() + first,
                 static_cast<size_t>(end - first));
      double_pixels(blended_.data() + first, out + 2 * first, static_cast<size_t>(end - first));
    } else {
      const uint32_t *upper = across(source, tap.a, tap.a & 1, span.first, span.end);
      const uint32_t *lower = across(source, tap.b, tap.b & 1, span.first, span.end);
      blend_rows(upper + span.first, lower + span.first, tap.w, out + span.first,
                 static_cast<size_t>(span.end - span.first));
    }
    previous = &tap;
    previous_span = span;
    add_drawn_row(drawn, span, y);
  }
}

} // namespace host
