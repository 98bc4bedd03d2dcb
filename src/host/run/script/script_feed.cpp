/*
 * Keeps a replay in step with a script that is still being written. wait_for reads "TICKS BYTES"
 * notices from the descriptor until they cover the wanted tick or the descriptor ends. It then
 * parses only the newly reached bytes of the file and appends their actions, marked as a
 * recording's. report sends lines back on the same descriptor until the feed has ended.
 */
#include "host/run/script/script_feed.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "host/run/config/printable.h"

namespace host {

namespace {

// "TICKS BYTES"
bool parse_notice(const std::string &line, uint32_t &ticks, size_t &bytes) {
  // Each number must fill its part exactly: "12 340" gives 12 ticks and 340 bytes, while "12 340x"
  // or "12" is refused.
  size_t space = line.find(' ');
  if (space == std::string::npos)
    return false;
  const char *end = line.data() + line.size();
  auto [after_ticks, e1] = std::from_chars(line.data(), line.data() + space, ticks);
  auto [after_bytes, e2] = std::from_chars(line.data() + space + 1, end, bytes);
  return e1 == std::errc() && e2 == std::errc() && after_ticks == line.data() + space &&
         after_bytes == end;
}

} // namespace

bool ScriptFeed::read_notices() {
  char buffer[4096];
  ssize_t n;
  do
    n = read(follow_.fd, buffer, sizeof buffer);
  while (n < 0 && errno == EINTR);
  if (n <= 0)
    return false;
  pending_.append(buffer, static_cast<size_t>(n));
  // Only whole lines are parsed; an unfinished tail stays in pending_ for the next read.
  for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
    uint32_t ticks = 0;
    size_t bytes = 0;
    // A notice never goes back: a later one says at least as much.
    if (parse_notice(pending_.substr(0, end), ticks, bytes) && bytes >= told_bytes_) {
      told_ticks_ = std::max(told_ticks_, ticks);
      told_bytes_ = bytes;
    }
    pending_.erase(0, end + 1);
  }
  return true;
}

bool ScriptFeed::wait_for(uint32_t tick, std::vector<Action> &actions, RecordedRun &run,
                          std::string &error) {
  // Starting from what follow_ already holds makes smaller notices count for nothing.
  told_bytes_ = std::max(told_bytes_, follow_.bytes);
  told_ticks_ = std::max(told_ticks_, follow_.known_ticks);
  while (!has(tick)) {
    // read blocks, so the descriptor is read only while the notices so far do not cover `tick`;
    // its end or an error closes the feed.
    if (told_ticks_ <= tick && !read_notices())
      ended_ = true; // the script is whole as last told
    if (!read_lines(told_bytes_, actions, run, error))
      return false;
    // Once told_ticks_ exceeds `tick`, has(tick) turns true and the loop stops.
    follow_.known_ticks = told_ticks_;
  }
  return true;
}

bool ScriptFeed::read_lines(size_t bytes, std::vector<Action> &actions, RecordedRun &run,
                            std::string &error) {
  if (bytes <= follow_.bytes)
    return true;
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  // For example, with follow_.bytes at 200 and `bytes` at 340, this reads 140 bytes starting at
  // offset 200.
  std::string text(bytes - follow_.bytes, '\0');
  ssize_t n = fd < 0 ? -1 : pread(fd, text.data(), text.size(), static_cast<off_t>(follow_.bytes));
  // Saved before close can overwrite errno.
  int reason = errno;
  if (fd >= 0)
    close(fd);
  if (n != static_cast<ssize_t>(text.size())) {
    error = printable(path_) +
            ": cannot read the lines that came: " + (n < 0 ? std::strerror(reason) : "cut short");
    return false;
  }
  size_t first = actions.size();
  if (!parse_script_text(text, path_, actions, error, &run))
    return false;
  for (size_t i = first; i < actions.size(); ++i) {
    Action &action = actions[i];
    // The script is a recording: its captures, which would name files,
    // are left out before it comes here.
    if (action.tick < last_tick_ || !action.file.empty()) {
      error = printable(path_) + ": a line that came " +
              (action.file.empty() ? "goes back in time" : "names a file");
      return false;
    }
    action.from_recording = true;
    last_tick_ = action.tick;
  }
  // The offset advances only once every new line has parsed and passed the checks.
  follow_.bytes = bytes;
  return true;
}

void ScriptFeed::report(const std::string &line) {
  // The line is dropped rather than blocking, and a closed peer raises no SIGPIPE; the result is
  // not checked.
  if (!ended_)
    send(follow_.fd, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

} // namespace host
