#include "host/picture/png.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "host/picture/png_file.h"

namespace host {

namespace {

bool encode(FILE *file, int width, int height, const uint32_t *pixels, bool alpha) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png)
    return false;
  png_infop info = png_create_info_struct(png);
  const int channels = alpha ? 4 : 3;
  std::vector<png_byte> row(static_cast<size_t>(width) * channels);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint32_t *source = pixels + static_cast<size_t>(y) * width;
    png_byte *to = row.data();
    for (int x = 0; x < width; ++x) {
      *to++ = static_cast<png_byte>(source[x] >> 16);
      *to++ = static_cast<png_byte>(source[x] >> 8);
      *to++ = static_cast<png_byte>(source[x]);
      if (alpha)
        *to++ = static_cast<png_byte>(source[x] >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool write(const std::string &path, int width, int height, const uint32_t *pixels, bool alpha,
           PngFile mode) {
  if (width <= 0 || height <= 0)
    return false;
  FILE *file = open_png_file(path, mode);
  if (!file)
    return false;
  bool ok = encode(file, width, height, pixels, alpha);
  return close_png_file(file, path, ok);
}

} // namespace

bool write_png(const std::string &path, int width, int height, const uint32_t *pixels,
               PngFile mode) {
  return write(path, width, height, pixels, false, mode);
}

bool write_png_rgba(const std::string &path, int width, int height, const uint32_t *pixels) {
  return write(path, width, height, pixels, true, PngFile::replace);
}

} // namespace host
