// kx_icon SIZE FILE: the desktop's icon for Kestrax, SIZE x SIZE pixels: the
// player's jet as the EGA game draws it, at the monitor's 4:3 proportions,
// on a black screen with rounded corners.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "display/build.h"
#include "display/display.h"
#include "host/picture/png.h"
#include "pc/machine.h"
#include "world/jet_art.h"

namespace {

class HeadlessHost : public pc::Host {
public:
  pc::Time idle_until(pc::Time until) override { return until; }
};

constexpr uint8_t kJetColour = 11;           // as the game draws it
constexpr double kRowHeight = 480.0 / 350.0; // an EGA row on a 4:3 monitor, in pixel widths
constexpr uint32_t kOpaque = 0xFF000000;
constexpr uint32_t kScreen = kOpaque | 0x000000; // EGA black
constexpr uint32_t kRim = kOpaque | 0x555555;    // EGA dark grey

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels; // 0xAARRGGBB
  uint32_t &at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The jet on the EGA screen, cut to the pixels it lights.
Picture draw_jet() {
  HeadlessHost host;
  pc::MachineConfig config;
  config.fm_card = false;
  pc::power_on(config, &host);
  select_build(DisplayAdapter::ega_hi);
  set_graphics_mode();
  set_draw_colour(kJetColour);
  draw_sprite(g_jet_images[0], 100, 100);
  pc::Picture screen = pc::scan_out();
  int left = screen.width, right = -1, top = screen.height, bottom = -1;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x)
      if (screen.pixels[static_cast<size_t>(y) * screen.width + x] != 0) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  Picture jet;
  jet.width = right - left + 1;
  jet.height = bottom - top + 1;
  jet.pixels.resize(static_cast<size_t>(jet.width) * jet.height);
  for (int y = 0; y < jet.height; ++y)
    for (int x = 0; x < jet.width; ++x) {
      uint32_t rgb = screen.pixels[static_cast<size_t>(top + y) * screen.width + left + x];
      jet.at(x, y) = rgb ? kOpaque | rgb : 0;
    }
  return jet;
}

// Inside a square of `size` with corners rounded by `radius`, at `inset`.
bool inside_rounded_square(int x, int y, int size, int inset, int radius) {
  int low = inset + radius, high = size - 1 - inset - radius;
  int cx = std::clamp(x, low, high), cy = std::clamp(y, low, high);
  int dx = x - cx, dy = y - cy;
  return x >= inset && y >= inset && x < size - inset && y < size - inset &&
         dx * dx + dy * dy <= radius * radius;
}

Picture icon(const Picture &jet, int size) {
  Picture out;
  out.width = out.height = size;
  out.pixels.assign(static_cast<size_t>(size) * size, 0);
  // The monitor: black, with a grey rim.
  const int rim = std::max(1, size / 32), radius = size / 8;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (inside_rounded_square(x, y, size, rim, std::max(0, radius - rim)))
        out.at(x, y) = kScreen;
      else if (inside_rounded_square(x, y, size, 0, radius))
        out.at(x, y) = kRim;
  const double scale = size * 0.8 / jet.width;
  const int width = static_cast<int>(std::lround(jet.width * scale));
  const int height = std::max(1, static_cast<int>(std::lround(jet.height * kRowHeight * scale)));
  const int left = (size - width) / 2, top = (size - height) / 2;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (uint32_t pixel = jet.at(x * jet.width / width, y * jet.height / height))
        out.at(left + x, top + y) = pixel;
  return out;
}

} // namespace

int main(int argc, char **argv) {
  int size = 0;
  if (argc == 3) {
    const char *end = argv[1] + std::strlen(argv[1]);
    auto [at, error] = std::from_chars(argv[1], end, size);
    if (error != std::errc() || at != end)
      size = 0;
  }
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: kx_icon SIZE FILE   (SIZE 16..1024)\n");
    return 2;
  }
  Picture picture = icon(draw_jet(), size);
  if (!host::write_png_rgba(argv[2], size, size, picture.pixels.data())) {
    std::fprintf(stderr, "kx_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
