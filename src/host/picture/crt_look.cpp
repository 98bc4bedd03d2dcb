#include "host/picture/crt_look.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// Beam tables by distance from the line's centre, in 1/kSteps of a line.
constexpr int kSteps = 64;
constexpr int kDistances = kSteps + 2; // 0..1 line, and one that is dark
constexpr int kDark = kSteps + 1;
// Linear light: kFull is a white line's light at its centre; bright lines
// overlapping may add up to more, which the encoding clips.
constexpr int kFull = 4096;
constexpr int kLightRange = 2 * kFull;
constexpr double kMonitorGamma = 2.4; // the picture's values to light
constexpr double kOutputGamma = 2.2;  // light to the screen's values

// The monitors. A 350-line screen has finer lines than a 200-line one; the
// colour monitors have an aperture of red, green and blue stripes, a
// monochrome one a continuous phosphor.
constexpr CrtPreset kEga350{"ega350", 0.19, 0.43, 0.20};
constexpr CrtPreset kEga200{"ega200", 0.16, 0.41, 0.25};
constexpr CrtPreset kCga{"cga", 0.16, 0.41, 0.30};
constexpr CrtPreset kHercules{"hercules", 0.20, 0.45, 0.0};
constexpr CrtPreset kText{"text", 0.19, 0.43, 0.20};

inline uint32_t mix(uint32_t p, uint32_t q, uint32_t w) {
  uint32_t rb = ((p & 0xFF00FF) * (256 - w) + (q & 0xFF00FF) * w) >> 8 & 0xFF00FF;
  uint32_t g = ((p & 0x00FF00) * (256 - w) + (q & 0x00FF00) * w) >> 8 & 0x00FF00;
  return rb | g;
}

double beam(double distance, double light, const CrtPreset &preset) {
  double sigma = preset.beam_dark + (preset.beam_bright - preset.beam_dark) * light;
  return light * std::exp(-0.5 * (distance / sigma) * (distance / sigma));
}

} // namespace

const CrtPreset &crt_preset(int width, int height, bool monochrome) {
  if (monochrome)
    return kHercules;
  if (height == 350)
    return kEga350;
  if (height == 200)
    return width == 320 ? kCga : kEga200;
  return kText;
}

bool crt_fits(int lines, int area_h) {
  return lines > 0 && area_h / lines >= kCrtMinRowsPerLine;
}

Rect picture_area(Look look, int lines, int box_w, int box_h) {
  Rect area{0, 0, box_w, box_w * 3 / 4};
  if (area.h > box_h) {
    area.h = box_h;
    area.w = box_h * 4 / 3;
  }
  if (look == Look::crt && lines > 0) {
    // The most rows a line that leave the 4:3 picture inside the box.
    int rows = box_h / lines;
    while (rows >= kCrtMinRowsPerLine && rows * lines * 4 / 3 > box_w)
      --rows;
    if (rows >= kCrtMinRowsPerLine) {
      area.h = rows * lines;
      area.w = area.h * 4 / 3;
    }
  }
  area.x = (box_w - area.w) / 2;
  area.y = (box_h - area.h) / 2;
  return area;
}

void CrtLook::configure(int source_w, int source_h, int target_w, int target_h,
                        const CrtPreset &preset) {
  source_w_ = source_w;
  source_h_ = source_h;
  target_w_ = target_w;
  preset_ = &preset;
  columns_ = Scaler::taps(source_w, target_w);
  first_reader_.assign(static_cast<size_t>(source_w), target_w);
  last_reader_.assign(static_cast<size_t>(source_w), -1);
  for (int x = 0; x < target_w; ++x)
    for (int sx : {columns_[size_t(x)].a, columns_[size_t(x)].b}) {
      first_reader_[size_t(sx)] = std::min(first_reader_[size_t(sx)], x);
      last_reader_[size_t(sx)] = std::max(last_reader_[size_t(sx)], x);
    }
  for (int sx = 1; sx < source_w; ++sx)
    last_reader_[size_t(sx)] = std::max(last_reader_[size_t(sx)], last_reader_[size_t(sx - 1)]);
  for (int sx = source_w - 2; sx >= 0; --sx)
    first_reader_[size_t(sx)] = std::min(first_reader_[size_t(sx)], first_reader_[size_t(sx + 1)]);

  // Each target row between the two lines nearest to it.
  rows_.resize(static_cast<size_t>(target_h));
  double per_line = double(target_h) / source_h;
  for (int y = 0; y < target_h; ++y) {
    double at = (y + 0.5) / per_line;
    int near = std::min(static_cast<int>(at), source_h - 1);
    double offset = at - near - 0.5;
    int far = offset >= 0 ? near + 1 : near - 1;
    Row &row = rows_[size_t(y)];
    row.near = near;
    row.near_at = static_cast<uint16_t>(std::lround(std::fabs(offset) * kSteps));
    if (far < 0 || far >= source_h) {
      row.far = near;
      row.far_at = kDark;
    } else {
      row.far = far;
      row.far_at = static_cast<uint16_t>(std::lround((1 - std::fabs(offset)) * kSteps));
    }
  }

  // A white field comes out white: the beams' light averaged over a line.
  double white = 0;
  for (int i = 0; i < kSteps; ++i) {
    double d = (i + 0.5) / (2 * kSteps);
    white += (beam(d, 1, preset) + beam(1 - d, 1, preset)) / kSteps;
  }
  beam_.assign(size_t(kDistances) * 256, 0);
  for (int d = 0; d <= kSteps; ++d)
    for (int v = 0; v < 256; ++v) {
      double light = std::pow(v / 255.0, kMonitorGamma);
      beam_[size_t(d) * 256 + size_t(v)] = static_cast<uint16_t>(
          std::lround(kFull * beam(double(d) / kSteps, light, preset) / white));
    }

  // The mask: on column x the stripe of colour x % 3 passes all its light,
  // the other two less, and the whole is brightened to make up the loss.
  mask_levels_ = preset.mask > 0 ? 2 : 1;
  double kept[2] = {1.0, 1.0 - preset.mask};
  double gain = 3.0 / (kept[0] + 2 * kept[1]);
  encode_.resize(size_t(mask_levels_) * kLightRange);
  for (int level = 0; level < mask_levels_; ++level)
    for (int light = 0; light < kLightRange; ++light) {
      double value = std::min(1.0, double(light) / kFull * kept[level] * gain);
      encode_[size_t(level) * kLightRange + size_t(light)] =
          static_cast<uint8_t>(std::lround(255 * std::pow(value, 1 / kOutputGamma)));
    }
  across_.assign(size_t(source_h) * size_t(target_w), 0);
}

Span CrtLook::target_columns(Span span) const {
  if (span.empty())
    return {};
  return {first_reader_[size_t(span.first)], last_reader_[size_t(span.end - 1)] + 1};
}

void CrtLook::make_across(const Image &source, int line, Span columns) {
  const uint32_t *in = &source.pixels[size_t(line) * size_t(source.width)];
  uint32_t *out = &across_[size_t(line) * size_t(target_w_)];
  for (int x = columns.first; x < columns.end; ++x) {
    const Scaler::Tap &tap = columns_[size_t(x)];
    out[x] = mix(in[tap.a], in[tap.b], tap.w);
  }
}

void CrtLook::draw_row(const Row &row, Span columns, uint32_t *out) const {
  const uint32_t *near = &across_[size_t(row.near) * size_t(target_w_)];
  const uint32_t *far = &across_[size_t(row.far) * size_t(target_w_)];
  const uint16_t *near_beam = &beam_[size_t(row.near_at) * 256];
  const uint16_t *far_beam = &beam_[size_t(row.far_at) * 256];
  const uint8_t *encode[2] = {encode_.data(), encode_.data() + (mask_levels_ - 1) * kLightRange};
  auto channel = [&](uint32_t a, uint32_t b, int shift, const uint8_t *table) {
    int light = near_beam[(a >> shift) & 0xFF] + far_beam[(b >> shift) & 0xFF];
    return uint32_t(table[std::min(light, kLightRange - 1)]) << shift;
  };
  int stripe = columns.first % 3;
  for (int x = columns.first; x < columns.end; ++x) {
    uint32_t a = near[x], b = far[x];
    // Most of a game's screen is black: no light, no tables.
    if ((a | b) == 0) {
      out[x] = 0;
      stripe = stripe == 2 ? 0 : stripe + 1;
      continue;
    }
    out[x] = channel(a, b, 16, encode[stripe != 0]) | channel(a, b, 8, encode[stripe != 1]) |
             channel(a, b, 0, encode[stripe != 2]);
    stripe = stripe == 2 ? 0 : stripe + 1;
  }
}

void CrtLook::draw(const Image &source, const Span *changed, uint32_t *target, int pitch,
                   std::vector<Rect> &drawn) {
  const Span all{0, target_w_};
  for (int line = 0; line < source_h_; ++line) {
    Span columns = changed ? target_columns(changed[line]) : all;
    if (!columns.empty())
      make_across(source, line, columns);
  }
  for (int y = 0; y < static_cast<int>(rows_.size()); ++y) {
    const Row &row = rows_[size_t(y)];
    Span span = all;
    if (changed) {
      Span a = changed[row.near], b = changed[row.far];
      Span lines = a.empty()   ? b
                   : b.empty() ? a
                               : Span{std::min(a.first, b.first), std::max(a.end, b.end)};
      span = target_columns(lines);
    }
    if (span.empty())
      continue;
    draw_row(row, span, target + size_t(y) * size_t(pitch));
    add_drawn_row(drawn, span, y);
  }
}

} // namespace host
