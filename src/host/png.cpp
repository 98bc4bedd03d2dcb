#include "host/png.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace host {

namespace {

bool encode(FILE *file, int width, int height, const uint32_t *pixels) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png)
    return false;
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  // libpng reports errors by longjmp back to this setjmp, which then returns non-zero. Both the
  // missing-info case and any later libpng error free the structures here.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint32_t *source = pixels + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      // Bits 16 to 23 give red, 8 to 15 green and 0 to 7 blue. The casts keep the low byte of each
      // shift.
      row[3 * x] = static_cast<png_byte>(source[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(source[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(source[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

} // namespace

bool write_png(const std::string &path, int width, int height, const uint32_t *pixels) {
  // A zero or negative size is refused before any file is created.
  if (width <= 0 || height <= 0)
    return false;
  // "e" is glibc's close-on-exec flag.
  FILE *file = std::fopen(path.c_str(), "wbe");
  if (!file)
    return false;
  bool ok = encode(file, width, height, pixels);
  // fclose runs even after a failed encode. A failing close, which can lose buffered bytes, also
  // counts as failure.
  ok = std::fclose(file) == 0 && ok;
  if (!ok)
    std::remove(path.c_str());
  return ok;
}

} // namespace host
