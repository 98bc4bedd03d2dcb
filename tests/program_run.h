// Whole-program runs of the game: a program of build/dos run headless with a
// script in a directory, and what it leaves there (files, state captures,
// PNG screens).
#pragma once
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <png.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "launcher/headless_run.h"

namespace program_run {

namespace fs = std::filesystem;

// A temporary directory, removed with everything in it at the end.
using launcher_test::GameDirectory;

// Runs `program` (e.g. "KXEGAHI") from `dir` headless with `script` (written
// to script.txt) and extra command-line `options`; its output goes to
// log.txt. Returns the exit status, or -1 when it did not exit normally.
inline int run_program(const fs::path &dir, const std::string &program, const std::string &script,
                       const std::string &options = "") {
  std::ofstream(dir / "script.txt") << script;
  std::string command = "cd '" + dir.string() + "' && '" + KX_DOS_DIR + "/" + program +
                        ".EXE' --headless --script script.txt " + options + " > log.txt 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The first number field `name` of a state capture (signed); a missing field
// fails the test.
inline long state_field(const std::string &json, const std::string &name) {
  size_t at = json.find("\"" + name + "\":");
  if (at == std::string::npos) {
    ADD_FAILURE() << "no " << name << " in " << json.substr(0, 200);
    return -999999;
  }
  return std::strtol(json.c_str() + at + name.size() + 3, nullptr, 10);
}

// A PNG capture as 0xRRGGBB pixels.
struct Png {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;

  uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
  // Pixels in the rectangle (ends included) that are `rgb`, or any colour
  // but black when rgb is kLit.
  int count(uint32_t rgb, int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        n += rgb == kLit ? at(x, y) != 0 : at(x, y) == rgb;
    return n;
  }
  static constexpr uint32_t kLit = 0xFFFFFFFF;
};

// False when the file is missing or not a PNG.
inline bool read_png(const fs::path &path, Png &png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
    return false;
  png.width = int(image.width);
  png.height = int(image.height);
  png.pixels.resize(size_t(png.width) * png.height);
  for (size_t i = 0; i < png.pixels.size(); ++i)
    png.pixels[i] = uint32_t(rgb[3 * i]) << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
  return true;
}

} // namespace program_run
