// A fixture for the main menu and the score table: a game machine in text
// mode, a directory of its own as the current directory, and keys handed
// out one by one whenever the program waits for one.
#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "display/build.h"
#include "display/display.h"
#include "pc/fake_host.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "program_run.h"
#include "scores/scores.h"
#include "textui/textui.h"
#include "world/game_state.h"

namespace frontend_test {

namespace fs = std::filesystem;

struct KeysRanOut {};

class FrontendTest : public ::testing::Test {
protected:
  FakeHost host;
  fs::path dir, previous_dir;
  // Run in turn, one at each wait for a key; each gives one key (or throws).
  std::deque<std::function<void()>> at_key_wait;

  // A game machine of the build, in text mode, the game state as at start.
  void power_on(DisplayAdapter build) {
    pc::MachineConfig config;
    config.adapter = build == DisplayAdapter::hercules ? pc::Adapter::hercules
                     : build == DisplayAdapter::cga    ? pc::Adapter::cga
                                                       : pc::Adapter::ega;
    config.fm_card = false;
    config.fm_output = false;
    pc::power_on(config, &host);
    select_build(build);
    reset_game_state();
    set_text_mode();
    select_text_memory();
    clear_text_screen();
  }

  void SetUp() override {
    power_on(DisplayAdapter::ega_hi);
    previous_dir = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "kxgame-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    fs::current_path(dir);
    host.on_key_wait = [this] {
      if (at_key_wait.empty())
        throw KeysRanOut{};
      auto action = std::move(at_key_wait.front());
      at_key_wait.pop_front();
      action();
    };
    g_unsaved_scores = 0;
  }
  void TearDown() override {
    for (const auto &entry : fs::directory_iterator(dir))
      set_immutable(entry.path(), false);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    // Later tests of the game find the default table again.
    load_scores();
    g_unsaved_scores = 0;
    fs::current_path(previous_dir);
  }

  // Keys, each given at its own wait.
  void keys(std::initializer_list<uint16_t> words) {
    for (uint16_t word : words)
      at_key_wait.push_back([word] { pc::key_arrive(word); });
  }
  void type(const std::string &text) {
    for (char c : text)
      keys({static_cast<uint8_t>(c)});
  }
  // `look` runs when the program waits for the next key, then `word` comes.
  void look_then_key(std::function<void()> look, uint16_t word) {
    at_key_wait.push_back([look = std::move(look), word] {
      look();
      pc::key_arrive(word);
    });
  }

  // The names in a folder, and in the test's folder, sorted.
  static std::vector<std::string> names_in(const fs::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> files_in_dir() const { return names_in(dir); }

  void write_file(const std::string &name, const std::string &bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string read_file(const std::string &name) { return program_run::read_file(dir / name); }

  // Makes the file readable but not writable, even for root (through the
  // immutable attribute). False when this file system cannot.
  bool make_read_only(const std::string &name) {
    fs::path path = dir / name;
    chmod(path.c_str(), 0444);
    if (geteuid() == 0)
      set_immutable(path, true);
    int fd = open(path.c_str(), O_RDWR);
    if (fd >= 0)
      close(fd);
    return fd < 0;
  }
  static void set_immutable(const fs::path &path, bool on) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
      return;
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    close(fd);
  }

  // Root passes every permission check; the file tests drop to this user.
  static constexpr uid_t kNobody = 65534;
  static constexpr int kCannotDropPrivileges = 77;

  // Gives a file or folder to the user that in_child runs as when unprivileged.
  static void give_to_unprivileged_user(const fs::path &path) {
    if (geteuid() == 0 && lchown(path.c_str(), kNobody, kNobody) != 0)
      ADD_FAILURE() << "cannot give " << path << " away";
  }
  // Runs `body` in a child process, stopped after 20 s, and returns its exit
  // status (-1 when it was killed). `unprivileged`: root first becomes the
  // user nobody (anyone else stays who they are), so that permission bits
  // count; kCannotDropPrivileges when it cannot.
  static int in_child(const std::function<int()> &body, bool unprivileged) {
    pid_t child = fork();
    if (child == 0) {
      if (unprivileged && geteuid() == 0 &&
          (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
        _exit(kCannotDropPrivileges);
      alarm(20); // a program that blocks fails instead of hanging the tests
      _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
      return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static uint8_t char_at(int column, int row) {
    return pc::peek(text_segment, static_cast<uint16_t>(row * 160 + column * 2));
  }
  static uint8_t attr_at(int column, int row) {
    return pc::peek(text_segment, static_cast<uint16_t>(row * 160 + column * 2 + 1));
  }
  static std::string text_at(int column, int row, int length) {
    std::string text;
    for (int i = 0; i < length; ++i)
      text += static_cast<char>(char_at(column + i, row));
    return text;
  }
  static std::string screen() {
    std::string cells;
    for (int offset = 0; offset < 4000; ++offset)
      cells += static_cast<char>(pc::peek(text_segment, static_cast<uint16_t>(offset)));
    return cells;
  }
};

// A score file's bytes: ten records of a little-endian score and 50 name
// bytes, the name followed by a NUL and zeros.
inline std::string score_record(uint16_t score, const std::string &name) {
  std::string bytes;
  bytes += static_cast<char>(score & 0xFF);
  bytes += static_cast<char>(score >> 8);
  std::string field = name;
  if (field.size() < 50)
    field += '\0';
  field.resize(50, '\0');
  return bytes + field;
}

inline std::string dots(int n) {
  return std::string(n, '.');
}

// A score file of the default table.
inline std::string default_file() {
  std::string bytes;
  for (int i = 0; i < 10; ++i)
    bytes += score_record(500, dots(25));
  return bytes;
}

} // namespace frontend_test
