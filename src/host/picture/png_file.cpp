/*
 * Opens the file, encodes the picture through encode_png, and removes a regular file whose write
 * or close failed, keeping errno from that failure.
 */
#include "host/picture/png_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "host/picture/png.h"

namespace host {

namespace {

bool write(const std::string &path, int width, int height, const uint32_t *pixels, bool alpha,
           PngFile mode) {
  if (width <= 0 || height <= 0)
    return false;
  // 'x' makes the open fail when the file exists (EEXIST), and 'e' sets close-on-exec.
  FILE *file = std::fopen(path.c_str(), mode == PngFile::create_new ? "wbex" : "wbe");
  if (!file)
    return false;
  struct stat st;
  // Only a regular file is removed on failure, so a device or pipe given as the path stays.
  bool regular = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
  bool written = encode_png(file, width, height, pixels, alpha);
  // A failed fclose counts too, since buffered bytes are written there.
  bool ok = std::fclose(file) == 0 && written;
  if (!ok && regular) {
    // Saved across remove so the caller sees why the write failed.
    int reason = errno;
    std::remove(path.c_str());
    errno = reason;
  }
  return ok;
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
