// The code page 437 bitmap font the text screen is drawn with, read at run
// time from the console-data package (PSF1 or PSF2, gzip or plain).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

inline constexpr const char *kDefaultFontPath = "/usr/share/consolefonts/default8x16.psf.gz";

struct Font {
  int width = 0, height = 0; // glyph size in dots
  int bytes_per_row = 0;
  std::vector<uint8_t> glyphs; // 256 glyphs, height rows each, most significant bit leftmost

  bool dot(uint8_t character, int x, int y) const {
    const uint8_t *row = &glyphs[(static_cast<size_t>(character) * height + y) * bytes_per_row];
    return row[x >> 3] & (0x80 >> (x & 7));
  }
};

// Reads the font; on failure returns nothing and sets `error` to one line.
std::optional<Font> load_font(const std::string &path, std::string &error);

} // namespace host
