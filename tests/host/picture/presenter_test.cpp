// The window's pixels, kept up to date from what changed, must always be
// what drawing the whole picture again gives.
#include <gtest/gtest.h>

#include <random>

#include "host/picture/presenter.h"
#include "pc/pc.h"
#include "test_font.h"

namespace {

using test_font::font;

// Gives back the time asked for at once, so the machine never stalls while being driven by the
// test.
class QuietHost : public pc::Host {
public:
  pc::Time idle_until(pc::Time until) override { return until; }
};

// Both the kept window and the reference start filled with 0x123456, so a pixel one drawing
// touches and the other does not shows up as a difference.
struct Window {
  int width, height;
  std::vector<uint32_t> pixels;
  Window(int w, int h) : width(w), height(h), pixels(size_t(w) * h, 0x123456) {}
  // Pixels, a row length equal to the width, then the width and the height.
  host::Presenter::Target target() { return {pixels.data(), width, width, height}; }
};

struct Scene {
  const char *name;
  pc::Adapter adapter;
  host::Phosphor phosphor;
  uint16_t segment;
  uint16_t bytes;
  int width, height; // of the window
  host::Look look = host::Look::sharp;
};

// Powers the machine on for the scene's adapter, then gives it a mode to show: 0x10 for EGA at
// A000, mode 4 for CGA, and for Hercules registers written directly; text scenes keep the mode
// they power on with.
void enter(const Scene &scene) {
  static QuietHost host;
  pc::MachineConfig config;
  config.adapter = scene.adapter;
  config.fm_card = false;
  pc::power_on(config, &host);
  if (scene.adapter == pc::Adapter::ega && scene.segment == 0xA000)
    pc::bios_set_video_mode(0x10);
  if (scene.adapter == pc::Adapter::cga)
    pc::bios_set_video_mode(4);
  if (scene.adapter == pc::Adapter::hercules) {
    // Each value is written to the data port 0x3B5 right after its index goes to 0x3B4, registers
    // 0 to 11 in order.
    const uint8_t crtc[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x02, 0x03, 0, 0};
    pc::out(0x3BF, 3);
    for (int i = 0; i < 12; ++i) {
      pc::out(0x3B4, static_cast<uint8_t>(i));
      pc::out(0x3B5, crtc[i]);
    }
    pc::out(0x3B8, 0x0A);
  }
}

TEST(Presenter, DrawsOnlyWhatChangedAndEndsAsAWholeRedraw) {
  const Scene scenes[] = {
      {"EGA in a 1280x960 window", pc::Adapter::ega, host::Phosphor::white, 0xA000, 28000, 1280,
       960},
      {"EGA in a wide window", pc::Adapter::ega, host::Phosphor::white, 0xA000, 28000, 1000, 600},
      {"CGA", pc::Adapter::cga, host::Phosphor::white, 0xB800, 0x4000, 640, 480},
      {"Hercules in amber", pc::Adapter::hercules, host::Phosphor::amber, 0xB000, 0x8000, 800, 700},
      {"text, blinking", pc::Adapter::colour_text, host::Phosphor::white, 0xB800, 4000, 1280, 960},
      // The crt look: a changed line's beam reaches into its neighbours' rows.
      {"crt: CGA at 1280x960", pc::Adapter::cga, host::Phosphor::white, 0xB800, 0x4000, 1280, 960,
       host::Look::crt},
      {"crt: EGA at 1400x1050", pc::Adapter::ega, host::Phosphor::white, 0xA000, 28000, 1400, 1050,
       host::Look::crt},
      {"crt: Hercules in green", pc::Adapter::hercules, host::Phosphor::green, 0xB000, 0x8000, 1100,
       1050, host::Look::crt},
      {"crt: text", pc::Adapter::colour_text, host::Phosphor::white, 0xB800, 4000, 1600, 1200,
       host::Look::crt},
      {"crt falls back to sharp: EGA at 1280x960", pc::Adapter::ega, host::Phosphor::white, 0xA000,
       28000, 1280, 960, host::Look::crt},
  };
  for (const Scene &scene : scenes) {
    SCOPED_TRACE(scene.name);
    enter(scene);
    std::mt19937 random(3);
    Window kept(scene.width, scene.height);
    host::Presenter presenter(font(), scene.phosphor, scene.look);
    // The first present draws the whole window, so every later round is a partial update on top of
    // it.
    presenter.present(kept.target(), true, true, true);
    for (int round = 0; round < 24; ++round) {
      std::vector<uint32_t> before = kept.pixels;
      // Rounds 0, 4, 8, ... poke nothing and show what an unchanged machine gives.
      int writes = round % 4 == 0 ? 0 : static_cast<int>(random() % 30);
      for (int i = 0; i < writes; ++i) {
        uint16_t offset = static_cast<uint16_t>(random() % scene.bytes);
        // Text: some blinking characters (attribute bit 7).
        pc::poke(scene.segment, offset, static_cast<uint8_t>(random()));
      }
      bool blink = round % 3 != 0, cursor = round % 2 != 0;
      // Only what changed is drawn, and the rectangles drawn are returned for the coverage check
      // below.
      std::vector<host::Rect> drawn = presenter.present(kept.target(), blink, cursor, false);

      Window whole(scene.width, scene.height);
      // A new presenter drawing the whole window is the reference the kept window must match after
      // every round.
      host::Presenter fresh(font(), scene.phosphor, scene.look);
      fresh.present(whole.target(), blink, cursor, true);
      ASSERT_EQ(kept.pixels, whole.pixels) << "round " << round;
      // Every pixel that changed lies in a rectangle said to be drawn.
      std::vector<bool> covered(kept.pixels.size());
      // A rect {x 10, y 2, w 5} in a 1280-wide window marks indices 2*1280+10 = 2570 through 2574.
      for (const host::Rect &r : drawn)
        for (int y = r.y; y < r.y + r.h; ++y)
          std::fill_n(covered.begin() + long(y) * scene.width + r.x, r.w, true);
      // Any pixel that differs from the round before must lie in a returned rect; otherwise a
      // display server given only those rects would miss it.
      for (size_t at = 0; at < covered.size(); ++at)
        ASSERT_TRUE(covered[at] || before[at] == kept.pixels[at])
            << "round " << round << " at " << at % scene.width << "," << at / scene.width;
      // Text scenes are left out: blink and cursor change between rounds even with no writes.
      if (writes == 0 && scene.adapter != pc::Adapter::colour_text) {
        EXPECT_TRUE(drawn.empty()) << "round " << round;
      }
    }
  }
}

// Pixels other than those drawn last time (the window's own surface after
// the cable's) are drawn whole, though nothing changed.
TEST(Presenter, FreshPixelsAreDrawnWhole) {
  enter({"EGA", pc::Adapter::ega, host::Phosphor::white, 0xA000, 28000, 1280, 960});
  // The offsets reach 499*53 = 26447, inside EGA's 28000 bytes.
  for (int i = 0; i < 500; ++i)
    pc::poke(0xA000, static_cast<uint16_t>(i * 53), static_cast<uint8_t>(i));
  host::Presenter presenter(font(), host::Phosphor::white);
  Window first(1280, 960), second(1280, 960), whole(1280, 960);
  presenter.present(first.target(), true, true, true);
  host::Presenter::Target target = second.target();
  // The second window still holds its starting fill, but with nothing changed and no fresh flag
  // the presenter draws nothing at all.
  EXPECT_TRUE(presenter.present(target, true, true, false).empty()) << "nothing changed";
  // Marking the target fresh makes the presenter draw the whole window, as one rect of 1280x960.
  target.fresh = true;
  std::vector<host::Rect> drawn = presenter.present(target, true, true, false);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0], (host::Rect{0, 0, 1280, 960}));
  host::Presenter(font(), host::Phosphor::white).present(whole.target(), true, true, true);
  EXPECT_EQ(second.pixels, whole.pixels);
}

// The controller's strip over the picture: a new pick draws the strip
// alone; coming and going, the window is what drawing it whole gives.
TEST(Presenter, TheStripComesMovesAndGoes) {
  const Scene text{"text", pc::Adapter::colour_text, host::Phosphor::white, 0xB800, 4000, 1280,
                   960};
  enter(text);
  // The literal is split so the hex escape stops at FA instead of taking in the letters that
  // follow.
  host::TextStrip strip{"\xFA"
                        "ABCDEF",
                        0, "A type"};
  auto whole = [&](const host::TextStrip *with) {
    Window window(text.width, text.height);
    host::Presenter fresh(font(), text.phosphor);
    fresh.set_strip(with);
    fresh.present(window.target(), true, true, true);
    return window.pixels;
  };
  Window kept(text.width, text.height);
  host::Presenter presenter(font(), text.phosphor);
  presenter.present(kept.target(), true, true, true);
  presenter.set_strip(&strip);
  // Not a whole redraw: adding the strip must itself draw everything the strip changes.
  presenter.present(kept.target(), true, true, false);
  EXPECT_EQ(kept.pixels, whole(&strip)) << "comes";
  // Moving the pick from 0 to 3 must redraw only the strip's own rectangle, as text_strip_rect
  // gives it for a 1280x960 area.
  strip.selected = 3;
  presenter.set_strip(&strip);
  std::vector<host::Rect> drawn = presenter.present(kept.target(), true, true, false);
  EXPECT_EQ(kept.pixels, whole(&strip)) << "moves";
  host::Rect area{0, 0, 1280, 960};
  host::Rect rect = host::text_strip_rect(strip, font(), area.w, area.h);
  EXPECT_EQ(drawn, std::vector<host::Rect>{rect});
  presenter.set_strip(nullptr);
  // Taking the strip away must restore the picture beneath it.
  presenter.present(kept.target(), true, true, false);
  EXPECT_EQ(kept.pixels, whole(nullptr)) << "goes";
}

} // namespace
