/*
 * Loads a PSF1 or PSF2 bitmap font, gzip-compressed or plain, as exactly 256 glyphs. read_all
 * inflates the whole file into memory, the header gives the glyph size and where the glyphs start,
 * and those values are checked against the data before the glyphs are copied.
 */
#include "host/picture/font.h"

#include <zlib.h>

namespace host {

namespace {

// gzread also reads a file that is not gzip as it stands, so one path serves both; a negative
// gzread result makes this fail.
bool read_all(const std::string &path, std::vector<uint8_t> &data) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file)
    return false;
  uint8_t buffer[8192];
  int n;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0)
    data.insert(data.end(), buffer, buffer + n);
  gzclose(file);
  return n == 0;
}

uint32_t le32(const uint8_t *at) {
  // PSF2 header fields are little-endian; the top byte is cast first so its shift stays unsigned.
  return at[0] | at[1] << 8 | at[2] << 16 | static_cast<uint32_t>(at[3]) << 24;
}

} // namespace

std::optional<Font> load_font(const std::string &path, std::string &error) {
  std::vector<uint8_t> data;
  if (!read_all(path, data)) {
    error = "cannot read the font " + path + " (install the package console-data)";
    return std::nullopt;
  }
  Font font;
  size_t offset = 0, glyph_count = 0, glyph_bytes = 0;
  if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
    // PSF1 glyphs are 8 dots wide, one byte a row, so data[3] rows make one glyph; bit 0 of the
    // mode byte means 512 glyphs.
    glyph_count = data[2] & 1 ? 512 : 256;
    font.width = 8;
    font.height = data[3];
    font.bytes_per_row = 1;
    glyph_bytes = data[3];
    offset = 4;
  } else if (data.size() >= 32 && le32(&data[0]) == 0x864AB572) {
    offset = le32(&data[8]);
    glyph_count = le32(&data[16]);
    glyph_bytes = le32(&data[20]);
    font.height = static_cast<int>(le32(&data[24]));
    font.width = static_cast<int>(le32(&data[28]));
    font.bytes_per_row = (font.width + 7) / 8;
  } else {
    error = "the font " + path + " is not a PSF font (install the package console-data)";
    return std::nullopt;
  }
  // A larger font passes but only its first 256 glyphs are kept; a 9-dot-wide glyph needs two
  // bytes a row.
  if (glyph_count < 256 || font.width < 1 || font.width > 32 || font.height < 1 ||
      font.height > 64 || glyph_bytes != static_cast<size_t>(font.bytes_per_row) * font.height ||
      offset + 256 * glyph_bytes > data.size()) {
    error = "the font " + path + " is damaged (reinstall the package console-data)";
    return std::nullopt;
  }
  font.glyphs.assign(data.begin() + static_cast<long>(offset),
                     data.begin() + static_cast<long>(offset + 256 * glyph_bytes));
  return font;
}

} // namespace host
