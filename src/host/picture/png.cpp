// The native PNG encoder, with libpng.
#include <png.h>

#include <vector>

#include "host/picture/png_file.h"

namespace host {

bool encode_png(FILE *file, int width, int height, const uint32_t *pixels, bool alpha) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png)
    return false;
  png_infop info = png_create_info_struct(png);
  const int channels = alpha ? 4 : 3;
  std::vector<png_byte> row(static_cast<size_t>(width) * channels);
  // libpng reports an error by jumping back here, where the structures are freed and false is
  // returned; a failed info struct takes the same path.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  // 8 bits a channel, RGB or RGBA as `alpha` asks, not interlaced.
  png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint32_t *source = pixels + static_cast<size_t>(y) * width;
    png_byte *to = row.data();
    // Splits 0xAARRGGBB into bytes in PNG's order: red first, alpha last and only when asked.
    for (int x = 0; x < width; ++x) {
      *to++ = static_cast<png_byte>(source[x] >> 16);
      *to++ = static_cast<png_byte>(source[x] >> 8);
      *to++ = static_cast<png_byte>(source[x]);
      if (alpha)
        *to++ = static_cast<png_byte>(source[x] >> 24);
    }
    // One row at a time through the same buffer.
    png_write_row(png, row.data());
  }
  // Finishes the PNG stream; the file is closed by the caller.
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

} // namespace host
