// The PNG file, whichever encoder the build links (libpng natively, zlib
// alone in the page): png_file.cpp opens it as the mode asks, has the
// encoder fill it, and on a failed write takes it away only when it is a
// cut picture file (a write to a device, or through a link to one such as
// /dev/full, must not remove the name).
#pragma once
#include <cstdint>
#include <cstdio>

namespace host {

// Writes the picture (pixels 0xRRGGBB, or 0xAARRGGBB with `alpha`) to
// `file` as an 8-bit RGB or RGBA PNG; false when it could not. Defined by
// the encoder: png.cpp or png_deflate.cpp.
bool encode_png(FILE *file, int width, int height, const uint32_t *pixels, bool alpha);

} // namespace host
