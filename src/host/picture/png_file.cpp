#include "host/picture/png_file.h"

#include <sys/stat.h>

#include <cerrno>

namespace host {

FILE *open_png_file(const std::string &path, PngFile mode) {
  return std::fopen(path.c_str(), mode == PngFile::create_new ? "wbex" : "wbe");
}

bool close_png_file(FILE *file, const std::string &path, bool written) {
  struct stat st;
  bool regular = fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
  bool ok = std::fclose(file) == 0 && written;
  if (!ok && regular) {
    int reason = errno;
    std::remove(path.c_str());
    errno = reason;
  }
  return ok;
}

} // namespace host
