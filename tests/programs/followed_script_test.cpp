// A script that grows as the game is played (a live run's replay in step):
// fed in batches through --kx-follow, across the launcher's exec, the run
// plays what the whole script plays, and says the game so far each time it
// waits for lines.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using program_run::GameDirectory;

// Each batch's lines, ended at the tick the batch reaches; the opening is
// what comes before the first timed line.
struct Cut {
  std::string opening;
  std::vector<std::pair<std::string, uint32_t>> batches; // lines, through
};

Cut cut(const std::string &recording, uint32_t every) {
  Cut c;
  std::istringstream in(recording);
  std::string line, batch;
  uint32_t through = every;
  bool timed = false;
  while (std::getline(in, line)) {
    bool is_timed = !line.empty() && std::isdigit(static_cast<unsigned char>(line[0]));
    timed = timed || is_timed;
    if (!timed) {
      c.opening += line + "\n";
      continue;
    }
    uint32_t tick = is_timed ? static_cast<uint32_t>(std::stoul(line)) : 0;
    while (is_timed && tick > through) {
      c.batches.push_back({batch, through});
      batch.clear();
      through += every;
    }
    batch += line + "\n";
  }
  c.batches.push_back({batch, through});
  return c;
}

TEST(FollowedScript, PlaysAsTheWholeScriptAcrossAnExecAndSaysTheGameSoFar) {
  GameDirectory dir;
  for (const char *program : {"KXSTART", "KXEGAHI"})
    std::filesystem::create_symlink(std::string(KX_DOS_DIR) + "/" + program + ".EXE",
                                    dir.path() / (std::string(program) + ".EXE"));
  // The launcher starts KXEGAHI, which flies a game and leaves it.
  const std::string keys = "2 key E\n10 key p\n18 key Space\n22 key Enter\n40 key Up Up Right\n"
                           "80 key Space\n200 key Up\n300 key Space\n450 key Esc\n500 quit\n";
  ASSERT_EQ(program_run::run_program(dir.path(), "KXSTART", keys, "--record flight.txt"), 0);
  std::string flight = program_run::read_file(dir.path() / "flight.txt");
  ASSERT_NE(flight.find("program KXEGAHI"), std::string::npos) << flight;
  ASSERT_EQ(program_run::run_program(dir.path(), "KXSTART", flight, "--games-log whole.log"), 0);

  Cut c = cut(flight, 18);
  std::ofstream(dir.path() / "run.txt", std::ios::binary) << c.opening;
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  std::string follow = "--kx-follow=3,0," + std::to_string(c.opening.size());
  std::string path = dir.path().string();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(ends[1], 3); // dup2 leaves the copy open across exec
    if (chdir(path.c_str()) != 0)
      _exit(127);
    execl("./KXSTART.EXE", "KXSTART.EXE", "--headless", "--script", "run.txt", "--games-log",
          "followed.log", follow.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  // A batch at a time, each told once the one before has been played: the
  // run then waits before each.
  size_t bytes = c.opening.size();
  std::string said;
  auto read_line = [&] {
    char byte;
    std::string line;
    while (read(ends[0], &byte, 1) == 1 && byte != '\n')
      line += byte;
    return line;
  };
  said += read_line() + "\n"; // waiting for tick 0
  for (const auto &[lines, through] : c.batches) {
    std::ofstream(dir.path() / "run.txt", std::ios::binary | std::ios::app) << lines;
    bytes += lines.size();
    std::string notice = std::to_string(through + 1) + " " + std::to_string(bytes) + "\n";
    if (write(ends[0], notice.data(), notice.size()) != static_cast<ssize_t>(notice.size()))
      break; // it has ended: its quit came
    if (lines.find("quit") != std::string::npos)
      break;
    said += read_line() + "\n";
  }
  shutdown(ends[0], SHUT_WR);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(ends[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  std::string whole = program_run::read_file(dir.path() / "whole.log");
  ASSERT_NE(whole.find("\"program\":\"KXEGAHI\""), std::string::npos) << whole;
  EXPECT_EQ(program_run::read_file(dir.path() / "followed.log"), whole);
  // The game so far from both programs: the launcher's none, then the game
  // in play.
  EXPECT_NE(said.find("{\"tick\":0,\"score\":0,\"missions\":0,\"playing\":false"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("\"missions\":1,\"playing\":true"), std::string::npos) << said;
}

} // namespace
