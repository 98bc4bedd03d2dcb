// The page's canvas gets only the rectangles the frame names, copied from
// its RGBA pixels; what it holds must always be the whole picture drawn
// again, and a picture that did not change puts nothing.
#include <gtest/gtest.h>

#include <random>

#include "host/picture/canvas_frame.h"
#include "host/picture/look_scaler.h"
#include "pc/pc.h"
#include "test_font.h"

namespace {

using test_font::font;

// The machine's host: idle_until hands back the time it was asked for at once, so nothing waits.
class QuietHost : public pc::Host {
public:
  pc::Time idle_until(pc::Time until) override { return until; }
};

// What the page's canvas holds: a size and RGBA bytes.
struct Canvas {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  void show(const host::CanvasFrame &frame) {
    if (frame.width() != width || frame.height() != height) {
      width = frame.width();
      height = frame.height();
      rgba.assign(size_t(width) * height * 4, 0); // a canvas resized is cleared
    }
    for (const host::Rect &r : frame.rects())
      for (int y = r.y; y < r.y + r.h; ++y) {
        // Rows are width*4 bytes, and the same offset is used in the frame's buffer and the
        // canvas; a rect at x=2, y=1 on a 640-wide canvas starts at (640+2)*4 = 2568.
        size_t at = (size_t(y) * width + r.x) * 4;
        std::copy_n(frame.rgba() + at, size_t(r.w) * 4, rgba.begin() + long(at));
      }
  }
};

// This is the reference: the whole screen rendered from scratch, each 0xRRGGBB pixel turned into
// the bytes R, G, B, 255.
std::vector<uint8_t> whole_picture(host::Phosphor phosphor, bool blink, bool cursor) {
  host::Image image;
  host::render(pc::scan_out(), font(), host::RenderSettings{phosphor, blink, cursor}, image);
  std::vector<uint8_t> rgba;
  for (uint32_t pixel : image.pixels)
    rgba.insert(rgba.end(), {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel), 0xFF});
  return rgba;
}

struct Scene {
  const char *name;
  pc::Adapter adapter;
  int mode; // BIOS video mode set first
  host::Phosphor phosphor;
  // The pokes land at offsets below bytes in this segment.
  uint16_t segment, bytes;
};

TEST(CanvasFrame, PutsOnlyWhatChangedAndTheCanvasIsAlwaysTheWholePicture) {
  const Scene scenes[] = {
      {"EGA 640x350", pc::Adapter::ega, 0x10, host::Phosphor::white, 0xA000, 28000},
      {"CGA", pc::Adapter::cga, 4, host::Phosphor::white, 0xB800, 0x4000},
      {"text, blinking", pc::Adapter::colour_text, 3, host::Phosphor::white, 0xB800, 4000},
      {"EGA text, then graphics half way", pc::Adapter::ega, 3, host::Phosphor::white, 0xB800,
       4000},
  };
  for (const Scene &scene : scenes) {
    SCOPED_TRACE(scene.name);
    static QuietHost host;
    pc::MachineConfig config;
    config.adapter = scene.adapter;
    config.fm_card = false;
    pc::power_on(config, &host);
    pc::bios_set_video_mode(static_cast<uint8_t>(scene.mode));
    // A fixed seed makes every run poke the same bytes.
    std::mt19937 random(5);
    host::CanvasFrame frame(font(), scene.phosphor);
    Canvas canvas;
    uint16_t segment = scene.segment, bytes = scene.bytes;
    for (int round = 0; round < 24; ++round) {
      // In the last scene, round 12 switches from text mode 3 to mode 0x10, so from then on the
      // pokes go to A000 across 28000 bytes, and the frame must handle the change of size and
      // mode.
      if (round == 12 && scene.mode == 3 && scene.adapter == pc::Adapter::ega) {
        pc::bios_set_video_mode(0x10);
        segment = 0xA000;
        bytes = 28000;
      }
      // Rounds 3, 7, 11, ... poke nothing.
      int writes = round % 4 == 3 ? 0 : static_cast<int>(random() % 30);
      for (int i = 0; i < writes; ++i)
        pc::poke(segment, static_cast<uint16_t>(random() % bytes), static_cast<uint8_t>(random()));
      // Blink is off on rounds divisible by 3 and the cursor is on only on odd rounds; these can
      // change a text picture with no poke at all.
      bool blink = round % 3 != 0, cursor = round % 2 != 0;
      bool changed = frame.update(blink, cursor);
      EXPECT_EQ(changed, !frame.rects().empty()) << "round " << round;
      canvas.show(frame);
      // Because the canvas only gets what the frame names, this match shows the rects cover every
      // changed pixel, and that a resize names the whole area.
      ASSERT_EQ(canvas.rgba, whole_picture(scene.phosphor, blink, cursor)) << "round " << round;
      // A round with no writes is required to put nothing only for scenes drawing at A000; for the
      // others this is not checked.
      if (writes == 0 && segment == 0xA000) {
        EXPECT_FALSE(changed) << "round " << round;
      }
    }
  }
}

// At a display size the page draws what the window draws at that size:
// the crt look and the controller's strip; and both are the one pass the
// video draws too (a LookScaler into a black frame).
TEST(CanvasFrame, AtTheDisplaySizeTheCanvasIsTheWindowsPicture) {
  // The literal is split because A, B and C are hex digits: written as one literal, "\xFAABC"
  // would be read as a single escape.
  host::TextStrip strip{"\xFA"
                        "ABC",
                        1, "A type"};
  struct Case {
    const char *name;
    pc::Adapter adapter;
    int mode;
    host::Phosphor phosphor;
    uint16_t segment, bytes;
    int width, height;
    host::Look look;
    const host::TextStrip *strip;
  } cases[] = {
      {"EGA 640x200, crt", pc::Adapter::ega, 0x0E, host::Phosphor::white, 0xA000, 16000, 1280, 960,
       host::Look::crt, nullptr},
      {"CGA, crt", pc::Adapter::cga, 4, host::Phosphor::white, 0xB800, 0x4000, 1000, 700,
       host::Look::crt, nullptr},
      {"EGA 640x350 too small for crt", pc::Adapter::ega, 0x10, host::Phosphor::white, 0xA000,
       28000, 1280, 960, host::Look::crt, nullptr},
      {"text with the strip, sharp", pc::Adapter::colour_text, 3, host::Phosphor::white, 0xB800,
       4000, 1280, 960, host::Look::sharp, &strip},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    static QuietHost host;
    pc::MachineConfig config;
    config.adapter = c.adapter;
    config.fm_card = false;
    pc::power_on(config, &host);
    pc::bios_set_video_mode(static_cast<uint8_t>(c.mode));
    std::mt19937 random(7);
    host::CanvasFrame frame(font(), c.phosphor, c.look);
    // The canvas takes this size, and the rest of the test expects it to be c.width wide.
    frame.set_display_size(c.width, c.height);
    frame.set_strip(c.strip);
    Canvas canvas;
    for (int round = 0; round < 6; ++round) {
      for (int i = 0; i < 30; ++i)
        pc::poke(c.segment, static_cast<uint16_t>(random() % c.bytes),
                 static_cast<uint8_t>(random()));
      frame.update(true, true);
      canvas.show(frame);
      // The window's whole picture (after the frame: the machine keeps one
      // record of changes, which a new presenter starts again).
      host::Presenter window(font(), c.phosphor, c.look);
      window.set_strip(c.strip);
      std::vector<uint32_t> window_pixels(size_t(c.width) * c.height);
      // The window draws the whole picture, strip included, into a buffer of the same size, and
      // that is what the canvas must equal.
      window.present({window_pixels.data(), c.width, c.width, c.height}, true, true, true);
      ASSERT_EQ(canvas.width, c.width);
      std::vector<uint8_t> expected;
      for (uint32_t pixel : window_pixels)
        expected.insert(expected.end(),
                        {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel), 0xFF});
      ASSERT_EQ(canvas.rgba, expected) << "round " << round;
      // The video pass below draws no strip, so only the scenes without one are compared with it.
      if (c.strip)
        continue;
      host::Image image;
      host::render(pc::scan_out(), font(), host::RenderSettings{c.phosphor, true, true}, image);
      host::LookScaler video(c.look);
      // The scaled picture fills area within the c.width x c.height frame; pixels outside it keep
      // the 0 they start with, so they stay black.
      host::Rect area = video.area(image, c.width, c.height);
      std::vector<uint32_t> video_pixels(window_pixels.size(), 0);
      std::vector<host::Rect> drawn;
      // The pass writes into the area's top-left corner, with rows c.width pixels apart.
      video.draw(image, nullptr, area.w, area.h,
                 video_pixels.data() + size_t(area.y) * c.width + area.x, c.width, drawn);
      ASSERT_EQ(video_pixels, window_pixels) << "round " << round;
    }
  }
}

} // namespace
