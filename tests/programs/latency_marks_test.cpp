// KX_LATENCY_LOG: both processes of a window run append their marks to one
// file, which scripts/measure-latency reads: every key the window read is
// taken by the machine, and every picture the machine drew is sent to the
// display under the same number.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "program_run.h"
#include "window_run.h"

namespace {

TEST(LatencyMarks, BothProcessesMarkEveryKeyAndPicture) {
  if (!window_run::available())
    GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  program_run::GameDirectory dir;
  int status = window_run::run(
      dir.path().string(), std::string(KX_DOS_DIR) + "/KXEGAHI.EXE", "--scale 1", "KXEGAHI",
      "focus; sleep 1; press p space Return; sleep 1.5; press Left Right; sleep 0.5; close",
      "SDL_AUDIODRIVER=dummy KX_LATENCY_LOG=marks.txt");
  ASSERT_EQ(status, 0) << dir.read("err.txt");
  std::map<std::string, int> count;
  std::map<std::string, std::map<int, int>> pid_of; // which process made each kind
  std::map<unsigned long, int> drawn, shown;
  std::istringstream marks(dir.read("marks.txt"));
  std::string what;
  unsigned long seq = 0;
  long long ns = 0;
  int pid = 0;
  while (marks >> what >> seq >> ns >> pid) {
    ++count[what];
    ++pid_of[what][pid];
    if (what == "drawn")
      ++drawn[seq];
    if (what == "shown")
      ++shown[seq];
  }
  EXPECT_EQ(count["key_read"], 5) << dir.read("marks.txt");
  EXPECT_EQ(count["key_in"], 5);
  EXPECT_GT(count["woke"], 0);
  EXPECT_GT(count["drawn"], 2);
  // Each picture shown once, as drawn; the last one or two may have been
  // sent as the window closed.
  size_t not_shown = 0;
  for (const auto &[seq, times] : drawn) {
    EXPECT_EQ(times, 1) << "picture " << seq;
    not_shown += shown.count(seq) == 0;
  }
  for (const auto &[seq, times] : shown)
    EXPECT_TRUE(drawn.count(seq) == 1 && times == 1) << "picture " << seq;
  EXPECT_LE(not_shown, 2u);
  // The window reads keys and shows; the machine takes them and draws.
  EXPECT_EQ(pid_of["key_read"].size(), 1u);
  EXPECT_EQ(pid_of["key_in"].size(), 1u);
  EXPECT_NE(pid_of["key_read"].begin()->first, pid_of["key_in"].begin()->first);
  EXPECT_EQ(pid_of["shown"].begin()->first, pid_of["key_read"].begin()->first);
  EXPECT_EQ(pid_of["drawn"].begin()->first, pid_of["key_in"].begin()->first);
}

} // namespace
