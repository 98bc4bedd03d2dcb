// General flashes as the usual guidelines define them: a flash is a pair of
// opposing changes of brightness (relative luminance up or down by at least
// a tenth, the darker state below 0.8) or of saturated red, each over at
// least a quarter of the picture; more than three flashes within one second
// is too many. Each picture is compared with the one before.
#pragma once
#include <cstdint>
#include <vector>

#include "host/picture/render.h"

namespace host {

// How a pixel changes from `before` to `after` (0xRRGGBB): +1 brighter or
// redder, -1 darker or less red, 0 no change that counts.
int flash_change(uint32_t before, uint32_t after);

// The share of the picture that changes, brighter and darker (0..1).
struct ChangeShares {
  double up = 0, down = 0;
};
ChangeShares change_shares(const Image &before, const Image &after);

// A change over at least this share of the picture counts.
constexpr double kFlashArea = 0.25;

class FlashDetector {
public:
  // The picture shown from `seconds` on.
  void picture(const Image &image, double seconds);
  // Pairs of opposing changes seen.
  int flashes() const { return transitions_ / 2; }
  // Whole seconds of the run (counted from 0) in which a flash ended the
  // fourth or later within one second.
  int seconds_with_too_many() const { return static_cast<int>(bad_seconds_.size()); }

private:
  void transition(int direction, double seconds);
  Image last_;
  bool have_last_ = false;
  int last_direction_ = 0;
  int transitions_ = 0;
  std::vector<double> times_; // of the transitions in the last second
  std::vector<long> bad_seconds_;
};

} // namespace host
