// The desktop's menu entry as the play command installs it, into a data
// folder of the test's own.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/fixture_runner.h"

namespace {

namespace fs = std::filesystem;

// The install script's exit status, or -1 if it did not exit normally, and what it wrote to
// standard error.
struct Installed {
  int status;
  std::string errors;
};

// Runs the install step with HOME and XDG_DATA_HOME inside `root`.
Installed install(const std::string &root, const std::string &game_dir) {
  // The game folder is passed as "$KX_GAME_DIR" in double quotes, so the shell inserts its quotes,
  // dollar signs and backticks as they are, without escaping in this command.
  std::string command = "HOME='" + root + "/home' XDG_DATA_HOME='" + root + "/data' '" +
                        KX_SOURCE_DIR + "/scripts/install-desktop-entry' \"$KX_GAME_DIR\" '" +
                        KX_BINARY_DIR + "/kx_icon' 2>'" + root + "/err.txt'";
  setenv("KX_GAME_DIR", game_dir.c_str(), 1);
  int raw = std::system(command.c_str());
  // Unset again so later commands in the test process do not inherit it.
  unsetenv("KX_GAME_DIR");
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, fixture::read_file(root + "/err.txt")};
}

std::string line_of(const std::string &text, const std::string &key) {
  // Matching "\nKEY=" finds only a whole key at the start of a line other than the first; a
  // missing key gives "", and a value on the last line without a newline runs to the end.
  size_t at = text.find("\n" + key + "=");
  if (at == std::string::npos)
    return "";
  at += key.size() + 2;
  return text.substr(at, text.find('\n', at) - at);
}

struct RgbaPng {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels; // 0xAARRGGBB
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

RgbaPng read_rgba(const std::string &path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  RgbaPng png;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return png;
  image.format = PNG_FORMAT_BGRA; // little-endian words: 0xAARRGGBB
  png.pixels.resize(static_cast<size_t>(image.width) * image.height);
  // If decoding fails, width and height stay 0, so the size checks fail instead of reading out of
  // range.
  if (png_image_finish_read(&image, nullptr, png.pixels.data(), 0, nullptr)) {
    png.width = static_cast<int>(image.width);
    png.height = static_cast<int>(image.height);
  }
  return png;
}

TEST(DesktopEntry, ValidStartsTheLauncherInTheGameFolderAndStaysInTheDataFolder) {
  // A missing validator fails the test rather than skipping it.
  ASSERT_EQ(std::system("command -v desktop-file-validate >/dev/null"), 0)
      << "desktop-file-validate is missing (package desktop-file-utils: scripts/install-deps)";
  std::string root = fixture::scratch_dir();
  fs::create_directories(root + "/home");
  // A game folder whose name needs every kind of quoting.
  std::string game = root + "/data/my \"games\" $HOME `x` 100% back\\slash it's";
  fs::create_directories(game);
  Installed r = install(root, game);
  ASSERT_EQ(r.status, 0) << r.errors;

  std::string entry_path = root + "/data/applications/kestrax.desktop";
  std::string validate = "desktop-file-validate '" + entry_path + "' > '" + root + "/v.txt' 2>&1";
  EXPECT_EQ(std::system(validate.c_str()), 0) << fixture::read_file(root + "/v.txt");
  // The validator must print nothing: warnings fail the test too.
  EXPECT_EQ(fixture::read_file(root + "/v.txt"), "");

  std::string entry = fixture::read_file(entry_path);
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
  EXPECT_EQ(line_of(entry, "Type"), "Application");
  EXPECT_EQ(line_of(entry, "Name"), "Kestrax");
  EXPECT_EQ(line_of(entry, "Icon"), "kestrax");
  // In double quotes with ", `, $ and \ escaped, % doubled; then every
  // backslash doubled as in any string value.
  EXPECT_EQ(line_of(entry, "Exec"), "\"" + root +
                                        "/data/my \\\\\"games\\\\\" \\\\$HOME \\\\`x\\\\` 100%% "
                                        "back\\\\\\\\slash it's/KXSTART.EXE\"");
  // Path is not quoted, so only the string-value escaping applies: the folder's single backslash
  // appears doubled and every other character unchanged.
  EXPECT_EQ(line_of(entry, "Path"), root + "/data/my \"games\" $HOME `x` 100% back\\\\slash it's");

  // For each size, a transparent corner, black at the middle column one fifth of the way down, and
  // more than size² / 40 light cyan pixels; at 32 that is more than 25 of 1024.
  for (int size : {32, 48, 64, 128, 256}) {
    std::string name = std::to_string(size) + "x" + std::to_string(size);
    RgbaPng icon = read_rgba(root + "/data/icons/hicolor/" + name + "/apps/kestrax.png");
    ASSERT_EQ(icon.width, size) << name;
    ASSERT_EQ(icon.height, size) << name;
    EXPECT_EQ(icon.at(0, 0) >> 24, 0u) << name << ": rounded corners";
    EXPECT_EQ(icon.at(size / 2, size / 5), 0xFF000000u) << name << ": the black screen";
    int jet = 0;
    for (uint32_t pixel : icon.pixels)
      jet += pixel == 0xFF55FFFFu; // the jet's light cyan
    EXPECT_GT(jet, size * size / 40) << name;
  }

  // Nothing written outside the data folder; no temporary files left.
  for (const auto &item : fs::recursive_directory_iterator(root)) {
    std::string path = item.path().string();
    // The home folder may exist, but nothing may be written inside it.
    bool inside = path.rfind(root + "/data", 0) == 0 || path == root + "/home" ||
                  path == root + "/err.txt" || path == root + "/v.txt";
    EXPECT_TRUE(inside) << path;
    EXPECT_EQ(item.path().filename().string().rfind(".kestrax", 0), std::string::npos) << path;
  }
}

TEST(DesktopEntry, AFolderNameADesktopFileCannotHoldIsRefused) {
  std::string root = fixture::scratch_dir();
  // A newline and bytes that are not valid UTF-8, neither of which a desktop entry value can hold.
  for (std::string name : {std::string("two\nlines"), std::string("latin1 \xE9t\xE9")}) {
    std::string game = root + "/" + name;
    fs::create_directories(game);
    Installed r = install(root, game);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("no menu entry"), std::string::npos) << r.errors;
    // The refusal comes before anything is written: the data folder is never created.
    EXPECT_FALSE(fs::exists(root + "/data")) << name;
  }
}

} // namespace
