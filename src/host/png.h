// PNG files of pictures, for the screen captures and the tools.
#pragma once
#include <cstdint>
#include <string>

namespace host {

// Writes `width` x `height` pixels (0xRRGGBB, row by row) as an 8-bit RGB
// PNG. Returns false, with nothing half-written left behind, on failure.
bool write_png(const std::string &path, int width, int height, const uint32_t *pixels);

} // namespace host
