// Powers on a virtual PC for one of the four builds in graphics mode, and
// reads the picture back as colour numbers: the EGA's 16 indices, CGA's
// four palette values, Hercules 0 or 1.
#pragma once
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "display/build.h"
#include "display/display.h"
#include "pc/machine.h"

namespace display_test {

struct QuietHost : pc::Host {
  pc::Time idle_until(pc::Time until) override { return until; }
};

inline pc::Adapter machine_for(DisplayAdapter build) {
  switch (build) {
  case DisplayAdapter::hercules:
    return pc::Adapter::hercules;
  case DisplayAdapter::cga:
    return pc::Adapter::cga;
  default:
    return pc::Adapter::ega;
  }
}

inline void power_on_in_graphics(DisplayAdapter build) {
  static QuietHost host;
  pc::MachineConfig config;
  config.adapter = machine_for(build);
  config.fm_card = false;
  pc::power_on(config, &host);
  select_build(build);
  set_graphics_mode();
}

inline const char *build_name(DisplayAdapter build) {
  switch (build) {
  case DisplayAdapter::ega_hi:
    return "ega_hi";
  case DisplayAdapter::ega_lo:
    return "ega_lo";
  case DisplayAdapter::hercules:
    return "hercules";
  case DisplayAdapter::cga:
    return "cga";
  }
  return "?";
}

constexpr DisplayAdapter kAllBuilds[] = {DisplayAdapter::ega_hi, DisplayAdapter::ega_lo,
                                         DisplayAdapter::hercules, DisplayAdapter::cga};

// Light green, light red, yellow: CGA palette 0 in high intensity.
constexpr uint32_t kCgaColours[4] = {0x000000, 0x55FF55, 0xFF5555, 0xFFFF55};
constexpr uint32_t kEgaColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The picture on the monitor, pixel by pixel.
class Screen {
public:
  Screen() : picture_(pc::scan_out()) {}

  int width() const { return picture_.width; }
  int height() const { return picture_.height; }

  // Colour number of pixel (px, py), or -1 for a colour of no palette.
  int pixel(int px, int py) const {
    uint32_t rgb = picture_.pixels[py * picture_.width + px];
    if (g_build.adapter == DisplayAdapter::hercules)
      return rgb == 0 ? 0 : 1;
    const uint32_t *colours = g_build.adapter == DisplayAdapter::cga ? kCgaColours : kEgaColours;
    int count = g_build.adapter == DisplayAdapter::cga ? 4 : 16;
    for (int i = 0; i < count; ++i)
      if (colours[i] == rgb)
        return i;
    return -1;
  }

  // Pixels per logical unit: 1 on CGA, 2 elsewhere.
  static int unit_pixels() { return g_build.adapter == DisplayAdapter::cga ? 1 : 2; }

  // Colour number of unit (x, y): its left pixel.
  int unit(int x, int y) const { return pixel(x * unit_pixels(), y); }

  bool row_equals(const Screen &other, int y) const {
    for (int px = 0; px < width(); ++px)
      if (picture_.pixels[y * width() + px] != other.picture_.pixels[y * width() + px])
        return false;
    return true;
  }
  bool equals(const Screen &other) const { return picture_.pixels == other.picture_.pixels; }

  // Whether `sprite` shows as drawn opaque at (column, row): in `colour` on
  // EGA; on CGA and Hercules `colour` is the pattern byte it was ANDed with.
  bool shows_opaque(const Sprite &sprite, int column, int row, int colour) const;

private:
  pc::Picture picture_;
};

inline bool Screen::shows_opaque(const Sprite &sprite, int column, int row, int colour) const {
  for (int r = 0; r < sprite.height; ++r)
    for (int i = 0; i < sprite.width; ++i) {
      int byte = sprite.pixels[r * sprite.width + i];
      for (int bit = 0; bit < 8; ++bit) {
        int set = byte >> (7 - bit) & 1;
        int px, expected;
        if (g_build.adapter == DisplayAdapter::cga) {
          if (bit % 2)
            continue;
          px = (column + i) * 4 + bit / 2;
          expected = (byte >> (6 - bit) & 3) & (colour & 3);
        } else {
          px = (column + i) * 8 + bit;
          expected = g_build.adapter == DisplayAdapter::hercules ? set & (colour >> (7 - bit))
                                                                 : set * colour;
        }
        if (pixel(px, row + r) != expected)
          return false;
      }
    }
  return true;
}

} // namespace display_test
