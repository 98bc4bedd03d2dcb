// Flashes and the calm picture: the detector counts a full-screen flash
// that repeats faster than three times a second and passes a moving
// sprite; the calm filter turns the same flashing into a picture with no
// flash, and shows a small change at once.
#include <gtest/gtest.h>

#include "host/picture/calm_filter.h"
#include "host/picture/flash_detector.h"

namespace {

using host::Image;

constexpr double kTick = 1 / 18.2;

Image filled(uint32_t colour, int width = 64, int height = 40) {
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(size_t(width) * height, colour);
  return image;
}

// Two seconds of a picture that switches to `flash` for one tick every
// `period` ticks.
template <class Each> void flashing(uint32_t flash, int period, Each each) {
  for (int tick = 0; tick < 37; ++tick)
    each(filled(tick % period == 1 ? flash : 0x000000), tick * kTick);
}

TEST(Flashes, TheDetectorCountsFlashesAndToManyOfThem) {
  struct Case {
    const char *name;
    uint32_t flash;
    int period;
    int flashes, too_many;
  } cases[] = {
      {"white every third tick", 0xFFFFFF, 3, 12, 2},
      {"saturated red every third tick", 0xAA0000, 3, 12, 2},
      {"white once a second", 0xFFFFFF, 18, 2, 0},
      {"dark grey every third tick: too small a change", 0x202020, 3, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    host::FlashDetector detector;
    flashing(c.flash, c.period, [&](const Image &image, double s) { detector.picture(image, s); });
    EXPECT_EQ(detector.flashes(), c.flashes);
    EXPECT_EQ(detector.seconds_with_too_many(), c.too_many);
  }
  // A sprite crossing a dark screen is no flash.
  host::FlashDetector detector;
  for (int tick = 0; tick < 40; ++tick) {
    Image image = filled(0);
    for (int y = 10; y < 20; ++y)
      for (int x = tick; x < tick + 10; ++x)
        image.pixels[size_t(y) * 64 + x % 64] = 0xFFFFFF;
    detector.picture(image, tick * kTick);
  }
  EXPECT_EQ(detector.flashes(), 0);
}

TEST(Flashes, TheCalmPictureHasNone) {
  for (uint32_t flash : {0xFFFFFFu, 0xAA0000u}) {
    host::CalmFilter calm;
    host::FlashDetector shown;
    flashing(flash, 3, [&](const Image &image, double s) {
      calm.update(image, s, true);
      shown.picture(calm.shown(), s);
    });
    EXPECT_EQ(shown.flashes(), 0) << std::hex << flash;
  }
  // A small change is shown as it is, at once.
  host::CalmFilter calm;
  Image picture = filled(0);
  calm.update(picture, 0, true);
  picture.pixels[5] = 0xFFFFFF;
  EXPECT_TRUE(calm.update(picture, kTick, true));
  EXPECT_EQ(calm.shown(), picture);
  EXPECT_FALSE(calm.calming());
  // A lasting change of the whole screen arrives within a second.
  Image white = filled(0xFFFFFF);
  double s = 2 * kTick;
  for (; s < 1.5; s += kTick)
    calm.update(white, s, s < 3 * kTick);
  EXPECT_EQ(calm.shown(), white);
  EXPECT_FALSE(calm.calming());
}

} // namespace
