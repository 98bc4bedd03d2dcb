/*
 * Makes one private temporary folder per replay and sweeps the folders left behind by halls that
 * died. The constructor creates the folder with mkdtemp under TMPDIR (or /tmp) and writes a marker
 * holding the creator's pid and its start time. The destructor removes the whole tree.
 * sweep_replay_folders walks the base directory, picks out the folders named and owned like ours,
 * and removes those whose marker names a process that is gone. A folder whose marker cannot be
 * written is removed at once, which leaves path() empty.
 */
#include "hall/replay_folder.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hall {

namespace fs = std::filesystem;

namespace {

const char *const kMarker = ".kxhall-owner";

// The start time of a process (field 22 of /proc/PID/stat, in clock ticks
// since boot): with the pid, it names one process even when pids are reused.
std::string start_time(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The process name in parentheses may itself hold spaces or ')', so the last ')' marks where the
  // plain fields begin.
  size_t end_of_name = stat.rfind(')');
  if (end_of_name == std::string::npos)
    return "";
  // Skipping ") " puts the stream at field 3, the state, which is why the count starts at 3.
  std::istringstream fields(stat.substr(end_of_name + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i)
    if (i == 22)
      return field;
  return "";
}

std::string owner_line(pid_t pid) {
  return std::to_string(pid) + " " + start_time(pid) + "\n";
}

// Whether the process a marker names still runs.
bool owner_runs(const std::string &marker) {
  std::istringstream fields(marker);
  long pid = 0;
  std::string started;
  if (!(fields >> pid >> started) || pid <= 0)
    return true; // not a marker of ours: leave the folder
  // Signal 0 only probes for the pid. Any error but ESRCH (EPERM, say) means a process exists, so
  // it falls through to the start-time test.
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
    return false;
  // A reused pid has a different start time, so the folder counts as orphaned and is swept.
  return start_time(static_cast<pid_t>(pid)) == started;
}

bool named_like_ours(const std::string &name) {
  // The length 13 is "kxhall-" (7 characters) plus the six that mkdtemp fills in.
  return name.size() == 13 && name.rfind("kxhall-", 0) == 0;
}

} // namespace

std::string replay_folder_base() {
  const char *base = std::getenv("TMPDIR");
  return base && *base ? base : "/tmp";
}

ReplayFolder::ReplayFolder() {
  std::string pattern = replay_folder_base() + "/kxhall-XXXXXX";
  if (!mkdtemp(pattern.data()))
    return;
  std::ofstream marker(pattern + "/" + kMarker);
  marker << owner_line(getpid());
  if (!marker.flush()) {
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
    return;
  }
  path_ = pattern;
}

ReplayFolder::~ReplayFolder() {
  std::error_code ignored;
  if (!path_.empty())
    fs::remove_all(path_, ignored);
}

int sweep_replay_folders(const std::string &base) {
  int removed = 0;
  std::error_code error;
  for (const fs::directory_entry &entry : fs::directory_iterator(base, error)) {
    std::string path = entry.path().string();
    struct stat info {};
    // lstat rather than stat, so a symlink named like ours fails S_ISDIR and is never followed
    // into.
    if (!named_like_ours(entry.path().filename().string()) || lstat(path.c_str(), &info) != 0 ||
        !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
      continue;
    std::ifstream in(path + "/" + kMarker);
    std::string marker((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A folder with no marker, or one that cannot be opened, is left alone.
    if (!in.is_open() || owner_runs(marker))
      continue;
    std::error_code ignored;
    if (fs::remove_all(path, ignored) > 0)
      ++removed;
  }
  return removed;
}

} // namespace hall
