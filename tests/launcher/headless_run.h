// Runs a program headless with a script in a directory of its own, as the
// player would start it from that directory.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace launcher_test {

namespace fs = std::filesystem;

class GameDirectory {
public:
  GameDirectory() {
    std::string pattern = (fs::temp_directory_path() / "kxstart-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~GameDirectory() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path &path() const { return path_; }

  void write(const std::string &name, const std::string &content, bool executable = false) const {
    std::ofstream(path_ / name, std::ios::binary) << content;
    if (executable)
      chmod((path_ / name).c_str(), 0755);
  }
  // A stand-in game program: it leaves `marker` in the file "started".
  void fake_program(const std::string &name, const std::string &marker) const {
    write(name, "#!/bin/sh\necho " + marker + " >> started\n", true);
  }
  std::string read(const std::string &name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool exists(const std::string &name) const { return fs::exists(path_ / name); }

  // Runs `program` here with the script; returns its exit status, or -1
  // when it did not exit normally.
  int run(const std::string &program, const std::string &script) const {
    write("test.script", script);
    pid_t child = fork();
    if (child == 0) {
      if (chdir(path_.c_str()) != 0)
        _exit(126);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      execl(program.c_str(), program.c_str(), "--headless", "--script", "test.script",
            static_cast<char *>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

private:
  fs::path path_;
};

} // namespace launcher_test
