#include "host/picture/colour_vision.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace host {

namespace {

using Palette = std::array<uint32_t, 16>;

// The sixteen colours of the EGA's default palette, which every adapter's
// picture draws from (CGA's palettes are subsets, text mode uses them all).
constexpr Palette kAdapterColours = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                     0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                     0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Each vision's replacements, found by a local search so that
// the sixteen stay as far apart as they can as that vision sees them
// (seen_colour), while each stays near its own colour. The closest pair
// as seen, in 0..255 RGB distance: protan 13 before, 70 after; deutan 32,
// 73; tritan 28, 85. Black and white stay.
constexpr Palette kProtan = {0x000000, 0x0000B2, 0x00AB00, 0x00AAAA, 0xA10100, 0x890F70,
                             0xA96202, 0xA8D59F, 0x5B4F49, 0x5656FF, 0x58E430, 0x57DAFF,
                             0xFF6050, 0xFF5DFF, 0xFFFF55, 0xFFFFFF};
constexpr Palette kDeutan = {0x000000, 0x0000AA, 0x00A63D, 0x01A2AD, 0x770000, 0xA900AF,
                             0xAA5500, 0xB4C7AD, 0x53525A, 0x5555FF, 0x4FE84D, 0x55EBFF,
                             0xFF7A16, 0xFF50FE, 0xFFFF80, 0xFFFFFF};
constexpr Palette kTritan = {0x000000, 0x000093, 0x51A806, 0x00C3A7, 0xB60000, 0x75005C,
                             0xA97604, 0xAAAAAA, 0x555555, 0x4D42F3, 0x69FD50, 0x55FFFF,
                             0xFF5555, 0xFF52FF, 0xFFD451, 0xFFFFFF};
// Greys in the order of the colours' brightness, evenly apart, so that
// no two of the sixteen become the same grey.
constexpr Palette kMono = {0x000000, 0x282828, 0x8C8C8C, 0x9A9A9A, 0x363636, 0x535353,
                           0x616161, 0xB6B6B6, 0x444444, 0x6F6F6F, 0xC5C5C5, 0xD3D3D3,
                           0x7D7D7D, 0xA8A8A8, 0xE1E1E1, 0xFFFFFF};

const Palette *palette_for(Vision vision) {
  switch (vision) {
  case Vision::protan:
    return &kProtan;
  case Vision::deutan:
    return &kDeutan;
  case Vision::tritan:
    return &kTritan;
  case Vision::mono:
    return &kMono;
  case Vision::normal:
    break;
  }
  return nullptr;
}

int channel(uint32_t rgb, int shift) {
  return static_cast<int>((rgb >> shift) & 0xFF);
}

uint32_t pack(int r, int g, int b) {
  auto clamp = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

double linear(int c) {
  double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

int gamma(double v) {
  v = std::clamp(v, 0.0, 1.0);
  return static_cast<int>(
      std::lround(255 * (v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055)));
}

} // namespace

bool vision_of_name(const std::string &name, Vision &vision) {
  for (Vision v : {Vision::normal, Vision::protan, Vision::deutan, Vision::tritan, Vision::mono})
    if (name == vision_name(v)) {
      vision = v;
      return true;
    }
  return false;
}

const char *vision_name(Vision vision) {
  switch (vision) {
  case Vision::protan:
    return "protan";
  case Vision::deutan:
    return "deutan";
  case Vision::tritan:
    return "tritan";
  case Vision::mono:
    return "mono";
  case Vision::normal:
    break;
  }
  return "normal";
}

uint32_t shown_colour(Vision vision, uint32_t rgb) {
  const Palette *palette = palette_for(vision);
  rgb &= 0xFFFFFF;
  if (!palette)
    return rgb;
  // The nearest of the sixteen, moved as that one is (a phosphor's shades,
  // the crt look's blends follow their colour).
  size_t nearest = 0;
  int best = 1 << 30;
  for (size_t i = 0; i < kAdapterColours.size(); ++i) {
    int dr = channel(rgb, 16) - channel(kAdapterColours[i], 16);
    int dg = channel(rgb, 8) - channel(kAdapterColours[i], 8);
    int db = channel(rgb, 0) - channel(kAdapterColours[i], 0);
    int d = dr * dr + dg * dg + db * db;
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  if (best == 0)
    return (*palette)[nearest];
  if (vision == Vision::mono) {
    int grey = channel((*palette)[nearest], 0) +
               (channel(rgb, 16) + channel(rgb, 8) + channel(rgb, 0) -
                channel(kAdapterColours[nearest], 16) - channel(kAdapterColours[nearest], 8) -
                channel(kAdapterColours[nearest], 0)) /
                   3;
    return pack(grey, grey, grey);
  }
  return pack(
      channel(rgb, 16) + channel((*palette)[nearest], 16) - channel(kAdapterColours[nearest], 16),
      channel(rgb, 8) + channel((*palette)[nearest], 8) - channel(kAdapterColours[nearest], 8),
      channel(rgb, 0) + channel((*palette)[nearest], 0) - channel(kAdapterColours[nearest], 0));
}

uint32_t seen_colour(Vision vision, uint32_t rgb) {
  // Machado, Oliveira and Fernandes (2009), full severity, on linear RGB;
  // mono: the relative luminance as grey.
  static constexpr double kMatrices[3][3][3] = {
      {{0.152286, 1.052583, -0.204868},
       {0.114503, 0.786281, 0.099216},
       {-0.003882, -0.048116, 1.051998}},
      {{0.367322, 0.860646, -0.227968},
       {0.280085, 0.672501, 0.047413},
       {-0.011820, 0.042940, 0.968881}},
      {{1.255528, -0.076749, -0.178779},
       {-0.078411, 0.930809, 0.147602},
       {0.004733, 0.691367, 0.303900}},
  };
  double in[3] = {linear(channel(rgb, 16)), linear(channel(rgb, 8)), linear(channel(rgb, 0))};
  if (vision == Vision::normal)
    return rgb & 0xFFFFFF;
  if (vision == Vision::mono) {
    int grey = gamma(0.2126 * in[0] + 0.7152 * in[1] + 0.0722 * in[2]);
    return pack(grey, grey, grey);
  }
  const auto &m = kMatrices[static_cast<int>(vision) - 1];
  int out[3];
  for (int i = 0; i < 3; ++i)
    out[i] = gamma(m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2]);
  return pack(out[0], out[1], out[2]);
}

} // namespace host
