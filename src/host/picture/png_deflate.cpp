// PNG files of pictures for the page and its build (the icons), written
// with zlib alone (the page has no libpng): one IDAT of the unfiltered rows.
// Same pixels as the native writer, not the same bytes.
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/picture/png_file.h"

namespace host {

namespace {

void put32(std::vector<uint8_t> &out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(value >> shift));
}

void put_chunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data) {
  put32(out, static_cast<uint32_t>(data.size()));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
  put32(out, static_cast<uint32_t>(crc));
}

} // namespace

bool encode_png(FILE *file, int width, int height, const uint32_t *pixels, bool alpha) {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (1 + (alpha ? 4 : 3) * static_cast<size_t>(width)));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0); // filter: none
    for (int x = 0; x < width; ++x) {
      uint32_t pixel = pixels[static_cast<size_t>(y) * width + x];
      raw.push_back(static_cast<uint8_t>(pixel >> 16));
      raw.push_back(static_cast<uint8_t>(pixel >> 8));
      raw.push_back(static_cast<uint8_t>(pixel));
      if (alpha)
        raw.push_back(static_cast<uint8_t>(pixel >> 24));
    }
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
    return false;
  packed.resize(packed_size);

  std::vector<uint8_t> header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  // 8-bit RGB or RGBA, deflate, no filter, no interlace
  header.insert(header.end(), {8, static_cast<uint8_t>(alpha ? 6 : 2), 0, 0, 0});
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  put_chunk(out, "IHDR", header);
  put_chunk(out, "IDAT", packed);
  put_chunk(out, "IEND", {});

  return std::fwrite(out.data(), 1, out.size(), file) == out.size();
}

} // namespace host
