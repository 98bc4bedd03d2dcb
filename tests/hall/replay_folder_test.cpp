#include "hall/replay_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The sweep at start removes the replay folders of halls that ended, and
// nothing else: not a running hall's, not a folder or file that only looks
// like one.
TEST(ReplayFolders, TheSweepTakesOnlyTheFoldersOfEndedHalls) {
  char base[] = "/tmp/kxhall-test-XXXXXX";
  ASSERT_NE(mkdtemp(base), nullptr);
  setenv("TMPDIR", base, 1);
  pid_t ended = fork();
  if (ended == 0)
    _exit(0);
  waitpid(ended, nullptr, 0);
  std::string dead = std::to_string(ended) + " 12345\n";
  std::string running;
  {
    hall::ReplayFolder own; // this process's, with its marker
    ASSERT_FALSE(own.path().empty());
    std::ifstream in(own.path() + "/.kxhall-owner");
    std::getline(in, running);
  }
  struct Case {
    const char *name;
    bool folder;
    std::string marker; // "": none
    bool swept;
  } cases[] = {
      {"kxhall-ended1", true, dead, true},       {"kxhall-alive1", true, running + "\n", false},
      {"kxhall-nomark", true, "", false},        {"kxhall-afile1", false, dead, false},
      {"kxhall-longer-name", true, dead, false}, {"other-ended1", true, dead, false},
  };
  for (const Case &c : cases) {
    fs::path path = fs::path(base) / c.name;
    if (!c.folder) {
      std::ofstream(path) << c.marker;
      continue;
    }
    fs::create_directory(path);
    std::ofstream(path / "run.txt") << "0 quit\n";
    if (!c.marker.empty())
      std::ofstream(path / ".kxhall-owner") << c.marker;
  }
  EXPECT_EQ(hall::sweep_replay_folders(base), 1);
  for (const Case &c : cases)
    EXPECT_EQ(fs::exists(fs::path(base) / c.name), !c.swept) << c.name;
  unsetenv("TMPDIR");
  fs::remove_all(base);
}

} // namespace
