// PNG files of pictures, for the screen captures and the tools.
#pragma once
#include <cstdint>
#include <string>

namespace host {

enum class PngFile {
  replace,   // an existing file is replaced
  create_new // an existing file is left alone: the write fails with errno EEXIST
};

// Writes `width` x `height` pixels (0xRRGGBB, row by row) as an 8-bit RGB
// PNG. Returns false, with nothing half-written left behind, on failure.
bool write_png(const std::string &path, int width, int height, const uint32_t *pixels,
               PngFile mode = PngFile::replace);

// The same with transparency: pixels 0xAARRGGBB, an 8-bit RGBA PNG.
bool write_png_rgba(const std::string &path, int width, int height, const uint32_t *pixels);

} // namespace host
