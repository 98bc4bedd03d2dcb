// A replay's child as the hall starts it: at a lower priority than the
// hall, in a process group of its own, under the replay's limits, with the
// hall's channel as its descriptor 3 and none of the hall's other
// descriptors. The child here is /bin/sh, which reports what its commands
// see.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hall/replay.h"
#include "hall/replay_folder.h"
#include "sanitized.h"

namespace {

std::string read_text(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The fields of /proc/PID/stat after the command's name.
std::vector<std::string> stat_fields(const std::string &line) {
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::vector<std::string> fields{"pid", "comm"};
  for (std::string field; rest >> field;)
    fields.push_back(field);
  return fields;
}

TEST(ReplayChild, RunsBelowTheHallUnderItsLimitsWithOnlyItsChannel) {
  if (kSanitized)
    GTEST_SKIP() << "the child starts in the test's memory, which a sanitizer watches";
  hall::ReplayFolder folder;
  ASSERT_FALSE(folder.path().empty());
  std::filesystem::create_symlink("/bin/sh", folder.path() + "/PROBE.EXE");
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  // One of the hall's descriptors that is not close-on-exec.
  int stray = dup2(ends[0], 50);
  ASSERT_EQ(stray, 50);
  hall::ReplayLimits limits;
  limits.address_space = 512ul << 20;
  limits.file_size = 1ul << 20;
  pid_t pid = hall::start_replay_child(
      folder.path(), "PROBE",
      {"-c",
       "cat /proc/self/stat; cat /proc/self/limits; echo fds; ls /proc/self/fd; echo said >&3"},
      7, limits, ends[1]);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(stray);
  close(ends[1]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  char said[8] = {};
  EXPECT_EQ(read(ends[0], said, 4), 4);
  EXPECT_STREQ(said, "said");
  close(ends[0]);

  std::istringstream output(read_text(folder.path() + "/output.txt"));
  std::string stat;
  std::getline(output, stat);
  std::vector<std::string> fields = stat_fields(stat);
  ASSERT_GT(fields.size(), 41u) << stat;
  EXPECT_EQ(fields[4], std::to_string(pid)) << "its own process group";
  errno = 0;
  int hall_nice = getpriority(PRIO_PROCESS, 0);
  ASSERT_EQ(errno, 0);
  EXPECT_EQ(fields[18], std::to_string(std::min(hall_nice + 10, 19))) << "nice";
  EXPECT_EQ(fields[40], "3") << "policy: SCHED_BATCH";

  std::string rest((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
  for (const char *limit : {"Max cpu time              7                    7",
                            "Max file size             1048576              1048576",
                            "Max core file size        0                    0",
                            "Max address space         536870912            536870912"})
    EXPECT_NE(rest.find(limit), std::string::npos) << limit << "\n" << rest;
  // ls lists 0-3 and the folder it reads; never the hall's 50.
  ASSERT_NE(rest.find("fds\n"), std::string::npos) << rest;
  std::istringstream fds(rest.substr(rest.find("fds\n") + 4));
  std::vector<std::string> listed;
  for (std::string fd; fds >> fd;)
    listed.push_back(fd);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "3"), 1);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "50"), 0);
  EXPECT_LE(listed.size(), 5u);
}

TEST(ReplayChild, AProgramThatIsNotThereIsAFailedStartNotAHang) {
  if (kSanitized)
    GTEST_SKIP() << "the child starts in the test's memory, which a sanitizer watches";
  hall::ReplayFolder folder;
  ASSERT_FALSE(folder.path().empty());
  pid_t pid = hall::start_replay_child(folder.path(), "MISSING", {}, 5, hall::ReplayLimits{}, -1);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 127);
}

} // namespace
