/*
 * Renders the machine's scanned-out screen into an image with the given font and phosphor, and
 * saves images as numbered PNG files. Saving makes the folder if needed, scans it for the highest
 * kestrax-NNNN.png number, then tries each next number in turn until one is written. The caller
 * names the file or the error in one line on standard error.
 */
#include "host/native/machine/screenshot.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/picture/png.h"

namespace host {

namespace {

constexpr const char *kPrefix = "kestrax-";
constexpr const char *kSuffix = ".png";
// Bounds the tries when names keep being taken between the folder scan and the write.
constexpr int kMaxAttempts = 1000; // other programs saving into the same folder

// NNNN of kestrax-NNNN.png; -1 for any other name.
long screenshot_number(const std::string &name) {
  const size_t prefix = std::strlen(kPrefix), suffix = std::strlen(kSuffix);
  // The name must be longer than prefix plus suffix, so "kestrax-.png" gives -1.
  if (name.size() <= prefix + suffix || name.compare(0, prefix, kPrefix) != 0 ||
      name.compare(name.size() - suffix, suffix, kSuffix) != 0)
    return -1;
  std::string digits = name.substr(prefix, name.size() - prefix - suffix);
  // At most nine digits, so std::stol never goes out of range even for a 32-bit long;
  // "kestrax-0042.png" gives 42.
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
    return -1;
  return std::stol(digits);
}

long highest_number(const std::string &folder) {
  // Starting at 0 makes a missing or empty folder start at number 1.
  long highest = 0;
  DIR *dir = opendir(folder.c_str());
  if (!dir)
    return highest;
  while (dirent *entry = readdir(dir))
    highest = std::max(highest, screenshot_number(entry->d_name));
  closedir(dir);
  return highest;
}

std::string numbered_path(const std::string &folder, long number) {
  char name[64];
  // %04ld pads to four digits (7 gives kestrax-0007.png), and a larger number is written whole.
  std::snprintf(name, sizeof name, "%s%04ld%s", kPrefix, number, kSuffix);
  return folder + "/" + name;
}

} // namespace

Image screen_capture(const Font &font, Phosphor phosphor) {
  Image image;
  render(pc::scan_out(), font, RenderSettings{phosphor, true, true}, image);
  return image;
}

std::string save_screenshot(const Image &image, const std::string &folder, std::string &error) {
  // An existing folder is used as it stands.
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
    error = "cannot make " + folder + ": " + std::strerror(errno);
    return "";
  }
  long number = highest_number(folder) + 1;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt, ++number) {
    std::string path = numbered_path(folder, number);
    if (write_png(path, image.width, image.height, image.pixels.data(), PngFile::create_new))
      return path;
    // A file already at this name moves on to the next number; any other failure ends the save.
    if (errno != EEXIST) {
      error = "cannot write " + path + ": " + std::strerror(errno);
      return "";
    }
  }
  error = "cannot write a screenshot in " + folder + ": every name taken";
  return "";
}

void take_screenshot(const char *program_name, const Image &image) {
  std::string error;
  std::string path = save_screenshot(image, kScreenshotFolder, error);
  if (path.empty())
    std::fprintf(stderr, "%s: no screenshot: %s\n", program_name, error.c_str());
  else
    std::fprintf(stderr, "%s: screenshot %s\n", program_name, path.c_str());
}

} // namespace host
