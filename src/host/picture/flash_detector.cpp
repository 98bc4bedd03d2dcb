/*
 * Classifies each pixel's change between two pictures as brighter, darker or neither, by relative
 * luminance from linear light or by a saturated-red measure, and turns these into shares of the
 * whole picture. FlashDetector::picture compares each picture with the previous one of the same
 * size. A share of at least kFlashArea either way is passed to transition, which ignores repeats
 * of one direction, keeps the times of the last second and records the whole second when more than
 * six fall within it.
 */
#include "host/picture/flash_detector.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace host {

namespace {

// Decodes each 8-bit sRGB value to linear light once, on first use.
const std::array<double, 256> &linear_table() {
  static const std::array<double, 256> table = [] {
    std::array<double, 256> t{};
    for (int i = 0; i < 256; ++i) {
      double v = i / 255.0;
      t[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    return t;
  }();
  return table;
}

struct Light {
  double luminance;
  double red; // (R - G - B) * 320 where red is saturated, else 0
};

Light light(uint32_t rgb) {
  const auto &lin = linear_table();
  double r = lin[rgb >> 16 & 0xFF], g = lin[rgb >> 8 & 0xFF], b = lin[rgb & 0xFF];
  double sum = r + g + b;
  // Red counts only where it carries at least 80% of the linear light; black (sum 0) never does.
  bool saturated = sum > 0 && r / sum >= 0.8;
  return {0.2126 * r + 0.7152 * g + 0.0722 * b, saturated ? std::max(0.0, (r - g - b) * 320) : 0};
}

} // namespace

int flash_change(uint32_t before, uint32_t after) {
  if (before == after)
    return 0;
  Light a = light(before), b = light(after);
  double darker = std::min(a.luminance, b.luminance);
  // Luminance is checked first: 0.05 to 0.3 rises by 0.25 with the darker state 0.05, so +1; a
  // change between two states both at 0.8 or more never counts.
  if (std::abs(b.luminance - a.luminance) >= 0.1 && darker < 0.8)
    return b.luminance > a.luminance ? 1 : -1;
  if ((a.red > 0 || b.red > 0) && std::abs(b.red - a.red) > 20)
    return b.red > a.red ? 1 : -1;
  return 0;
}

ChangeShares change_shares(const Image &before, const Image &after) {
  if (before.width != after.width || before.height != after.height || after.pixels.empty())
    return {};
  size_t up = 0, down = 0;
  uint32_t last_a = 0, last_b = 0;
  int last = 0;
  for (size_t i = 0; i < after.pixels.size(); ++i) {
    uint32_t a = before.pixels[i], b = after.pixels[i];
    if (a == b)
      continue;
    // Neighbouring pixels often share one pair of colours, so the last result is reused; the
    // starting pair of zeros never matches, as equal pixels are skipped above.
    if (a != last_a || b != last_b) {
      last_a = a;
      last_b = b;
      last = flash_change(a, b);
    }
    up += last > 0;
    down += last < 0;
  }
  // Shares are of all pixels, unchanged ones included.
  double total = static_cast<double>(after.pixels.size());
  return {up / total, down / total};
}

void FlashDetector::picture(const Image &image, double seconds) {
  if (have_last_ && image.width == last_.width && image.height == last_.height) {
    ChangeShares shares = change_shares(last_, image);
    if (shares.up >= kFlashArea)
      transition(1, seconds);
    if (shares.down >= kFlashArea)
      transition(-1, seconds);
  }
  last_ = image;
  have_last_ = true;
}

void FlashDetector::transition(int direction, double seconds) {
  // Changes the same way in a row are one change.
  if (direction == last_direction_)
    return;
  last_direction_ = direction;
  ++transitions_;
  times_.push_back(seconds);
  // Keeps only transitions later than one second before this one.
  std::erase_if(times_, [seconds](double t) { return t <= seconds - 1.0; });
  // More than three flashes within a second: seven changes (the stricter
  // count, where neighbouring pairs share a change).
  if (times_.size() > 6) {
    // Truncated to a whole second and recorded once, however many transitions exceed the count
    // within it.
    long second = static_cast<long>(seconds);
    if (bad_seconds_.empty() || bad_seconds_.back() != second)
      bad_seconds_.push_back(second);
  }
}

} // namespace host
