#include "host/picture/calm_filter.h"

#include <algorithm>
#include <cmath>

#include "host/picture/flash_detector.h"

namespace host {

namespace {

// A fade's time constant: a step of a few ticks moves a fraction of the way,
// so that a change back and forth within it stays small.
constexpr double kFadeSeconds = 1.0 / 3;
// A fade ends when the picture has been close to the truth this long.
constexpr double kQuietSeconds = 1.0 / 3;

} // namespace

bool CalmFilter::update(const Image &truth, double seconds, bool truth_changed) {
  bool resized = shown_.width != truth.width || shown_.height != truth.height ||
                 shown_.pixels.size() != truth.pixels.size();
  if (resized) {
    shown_ = truth;
    calming_ = false;
    last_ = seconds;
    return true;
  }
  if (!calming_) {
    if (!truth_changed)
      return false;
    ChangeShares shares = change_shares(shown_, truth);
    if (shares.up < kFlashArea && shares.down < kFlashArea) {
      shown_.pixels = truth.pixels;
      shown_.monochrome = truth.monochrome;
      last_ = seconds;
      return true;
    }
    calming_ = true;
    quiet_since_ = seconds;
    level_.resize(shown_.pixels.size() * 3);
    for (size_t i = 0; i < shown_.pixels.size(); ++i)
      for (int c = 0; c < 3; ++c)
        level_[i * 3 + c] = static_cast<float>(shown_.pixels[i] >> (16 - 8 * c) & 0xFF);
  }
  // Each channel moves toward the truth by the share of the fade the time
  // since the last step is.
  double step = std::clamp((seconds - last_) / kFadeSeconds, 0.0, 1.0);
  last_ = seconds;
  bool close = true;
  for (size_t i = 0; i < shown_.pixels.size(); ++i) {
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
      float target = static_cast<float>(truth.pixels[i] >> (16 - 8 * c) & 0xFF);
      float &level = level_[i * 3 + c];
      level += static_cast<float>((target - level) * step);
      if (std::abs(target - level) > 12)
        close = false;
      out |= static_cast<uint32_t>(std::lround(level)) << (16 - 8 * c);
    }
    shown_.pixels[i] = out;
  }
  if (!close)
    quiet_since_ = seconds;
  else if (seconds - quiet_since_ >= kQuietSeconds) {
    shown_.pixels = truth.pixels;
    calming_ = false;
  }
  return true;
}

} // namespace host
