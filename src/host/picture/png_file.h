// The file a PNG writer writes into, whichever encoder fills it: opened as
// the mode asks, and on a failed write taken away only when it is a cut
// picture file (a write to a device, or through a link to one such as
// /dev/full, must not remove the name).
#pragma once
#include <cstdio>
#include <string>

#include "host/picture/png.h"

namespace host {

// nullptr when it cannot be opened (errno says why).
FILE *open_png_file(const std::string &path, PngFile mode);
// Closes `file`; false when the write (`written`) or the close failed, with
// a cut regular file removed and errno kept.
bool close_png_file(FILE *file, const std::string &path, bool written);

} // namespace host
