// The colour visions: the sixteen colours every adapter draws from must
// stay apart as each vision sees them, closer to apart than the adapter's
// own colours are, and the normal vision changes nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "host/picture/colour_vision.h"

namespace {

using host::Vision;

constexpr uint32_t kColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

double distance(uint32_t a, uint32_t b) {
  double sum = 0;
  for (int shift : {16, 8, 0}) {
    double d = double(a >> shift & 0xFF) - double(b >> shift & 0xFF);
    sum += d * d;
  }
  return std::sqrt(sum);
}

// The closest two of the sixteen as `vision` sees them, shown through
// `shown_as`.
double closest_pair(Vision vision, Vision shown_as) {
  double closest = 1e9;
  for (int i = 0; i < 16; ++i)
    for (int j = i + 1; j < 16; ++j)
      closest = std::min(
          closest, distance(host::seen_colour(vision, host::shown_colour(shown_as, kColours[i])),
                            host::seen_colour(vision, host::shown_colour(shown_as, kColours[j]))));
  return closest;
}

TEST(ColourVision, EveryVisionKeepsTheSixteenApart) {
  for (Vision vision : {Vision::protan, Vision::deutan, Vision::tritan, Vision::mono}) {
    SCOPED_TRACE(host::vision_name(vision));
    double before = closest_pair(vision, Vision::normal);
    double after = closest_pair(vision, vision);
    EXPECT_GT(after, before);
    // Mono has sixteen greys at most: evenly apart is 15 levels a step.
    EXPECT_GE(after, vision == Vision::mono ? 20 : 60);
  }
}

TEST(ColourVision, NamesAndTheNormalVision) {
  for (Vision vision :
       {Vision::normal, Vision::protan, Vision::deutan, Vision::tritan, Vision::mono}) {
    Vision parsed;
    ASSERT_TRUE(host::vision_of_name(host::vision_name(vision), parsed));
    EXPECT_EQ(parsed, vision);
  }
  Vision unused;
  EXPECT_FALSE(host::vision_of_name("red", unused));
  for (uint32_t colour : {0x000000u, 0x123456u, 0xFFB000u})
    EXPECT_EQ(host::shown_colour(Vision::normal, colour), colour);
  // A colour off the sixteen follows its nearest: the amber phosphor's
  // shade stays a shade, black stays black.
  EXPECT_EQ(host::shown_colour(Vision::deutan, 0x000000), 0x000000u);
  EXPECT_NE(host::shown_colour(Vision::mono, 0xFFB000) & 0xFF, 0u);
}

} // namespace
