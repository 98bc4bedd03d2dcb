// Runs the fixture program in a scratch directory and reads what it wrote.
#pragma once
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fixture {

inline std::string binary() {
  return std::string(KX_BINARY_DIR) + "/fixtures/kx_fixture";
}

// mkdtemp rewrites the trailing XXXXXX in place, so the pattern is copied into a writable,
// NUL-terminated buffer; on failure an empty string is returned.
inline std::string scratch_dir() {
  std::string pattern = ::testing::TempDir() + "kxhostXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

inline std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_file(const std::string &path, const std::string &content) {
  std::ofstream(path, std::ios::binary) << content;
}

struct Result {
  int status;
  std::string errors; // stderr
};

// `prefix` goes before the program (e.g. "xvfb-run -a"); the script, when
// given, is s.txt in `dir`.
inline Result run(const std::string &dir, const std::string &options, const std::string &script,
                  const std::string &prefix = "") {
  if (!script.empty())
    write_file(dir + "/s.txt", script);
  // Standard input comes from /dev/null so the program never waits for input; its output and
  // errors land in dir as out.txt and err.txt.
  std::string command = "cd '" + dir + "' && ASAN_OPTIONS=detect_leaks=0 " + prefix + " '" +
                        binary() + "' " + options + " </dev/null >out.txt 2>err.txt";
  int raw = std::system(command.c_str());
  // A run ended by a signal reports status -1.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(dir + "/err.txt")};
}

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t at(int x, int y) const {
    // Rows are width pixels of 3 bytes: (2, 1) in a 3-wide image starts at byte (1 × 3 + 2) × 3 =
    // 15.
    const uint8_t *p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    // Packed as 0xRRGGBB, the form the tests' expected pixels use.
    return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  }
};

inline Png read_png(const std::string &path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Png png;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return png;
  // The format is set before sizing, so PNG_IMAGE_SIZE gives width × height × 3 bytes for packed
  // rows (stride 0).
  image.format = PNG_FORMAT_RGB;
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr)) {
    // Width and height are set only after a successful read, so a zero size marks a failed one.
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
  }
  return png;
}

} // namespace fixture
