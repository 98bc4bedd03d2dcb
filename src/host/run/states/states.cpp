#include "host/run/states/states.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/run/config/printable.h"
#include "host/run/config/regular_file.h"

namespace host {

std::optional<HostKey> host_key_for(const Keystroke &key) {
  if (key.raw)
    return std::nullopt;
  switch (key.scan) {
  case 0x3C:
    return HostKey::save; // F2
  case 0x3E:
    return HostKey::load; // F4
  case 0x40:
    return HostKey::previous_slot; // F6
  case 0x41:
    return HostKey::next_slot; // F7
  case 0x42:
    return HostKey::rewind; // F8
  case 0x3B:
    return HostKey::replay_pause; // F1
  case 0x3D:
    return key.modifiers & kShift ? HostKey::replay_forward : HostKey::replay_back; // F3
  case 0x43:
    return HostKey::replay_slower; // F9
  case 0x44:
    return HostKey::replay_faster; // F10
  default:
    return std::nullopt;
  }
}

std::string slot_path(const std::string &program, int slot) {
  return std::string(kSavesFolder) + "/" + program + "-slot" + std::to_string(slot) + ".txt";
}

bool write_state(const std::string &path, const std::string &text, std::string &error) {
  if (mkdir(kSavesFolder, 0777) != 0 && errno != EEXIST) {
    error = "cannot make the folder " + std::string(kSavesFolder) + ": " + std::strerror(errno);
    return false;
  }
  // A name of our own beside it, never a file that is there already.
  std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  int reason = errno;
  bool ok = fd >= 0;
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    ok = n > 0;
    reason = n == 0 ? ENOSPC : errno;
    done += ok ? size_t(n) : 0;
  }
  if (ok && fsync(fd) != 0) {
    ok = false;
    reason = errno;
  }
  if (fd >= 0 && close(fd) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    reason = errno;
  }
  if (!ok) {
    if (fd >= 0)
      unlink(temp.c_str());
    error = "cannot write " + printable(path) + ": " + std::strerror(reason);
  }
  return ok;
}

std::string cut_run(const std::string &run, pc::Time at, const std::string &program) {
  std::string kept;
  size_t start = 0;
  while (start < run.size()) {
    size_t end = run.find('\n', start);
    end = end == std::string::npos ? run.size() : end + 1;
    std::string line = run.substr(start, end - start);
    // A line with a time after the cut ends what is kept: the lines after
    // it came later still.
    std::optional<ScriptTime> time = parse_script_time(line.substr(0, line.find(' ')));
    if (time && tick_time(time->tick) + time->after.value_or(0) > at)
      break;
    kept += line;
    start = end;
  }
  ScriptTime end{static_cast<uint32_t>(at / pc::kTickPeriod), at % pc::kTickPeriod};
  return kept + format_script_time(end) + " saved " + program + "\n";
}

namespace {

bool write_all(int fd, const std::string &text) {
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += size_t(n);
  }
  return true;
}

#ifdef __EMSCRIPTEN__
// The page starts programs in place without a new process: the file is in
// its memory file system, outside the game's folder.
constexpr const char *kHandedPrefix = "/tmp/kestrax-run-";
#endif

} // namespace

std::string write_handed_file(const std::string &text) {
#ifdef __EMSCRIPTEN__
  for (int n = 0; n < 100; ++n) {
    std::string path = kHandedPrefix + std::to_string(n) + ".txt";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST)
      continue;
    if (fd < 0)
      return "";
    bool ok = write_all(fd, text);
    close(fd);
    if (ok)
      return path;
    unlink(path.c_str());
    return "";
  }
  return "";
#else
  // Not closed on exec; it goes away with the last process holding it,
  // whatever program that is.
  int fd = memfd_create("kestrax-run", 0);
  if (fd < 0)
    return "";
  if (!write_all(fd, text)) {
    close(fd);
    return "";
  }
  return "/dev/fd/" + std::to_string(fd);
#endif
}

void drop_handed_file(const std::string &path) {
#ifdef __EMSCRIPTEN__
  if (path.rfind(kHandedPrefix, 0) == 0)
    unlink(path.c_str());
#else
  const std::string prefix = "/dev/fd/";
  if (path.rfind(prefix, 0) == 0)
    close(std::atoi(path.c_str() + prefix.size()));
#endif
}

bool is_kestrax_program(const std::string &name) {
  for (const char *program : {"KXSTART", "KXEGAHI", "KXEGALO", "KXHERC", "KXCOLOR"})
    if (name == program)
      return true;
  return false;
}

bool read_state(const std::string &path, State &state, std::string &error, bool own) {
  std::string text;
  RegularFileRead read = read_regular_file(path, kMaxScriptSize, text);
  if (read.status != RegularFileRead::Status::read) {
    error =
        printable(path) + ": cannot read the state: " + regular_file_problem(read, kMaxScriptSize);
    return false;
  }
  return read_state_text(text, path, state, error, own);
}

bool read_state_text(const std::string &text, const std::string &path, State &state,
                     std::string &error, bool own) {
  std::vector<Action> actions;
  state = State{};
  if (!parse_script_text(text, path, actions, error, &state.run))
    return false;
  // A state is its keys up to its end; anything after the end is no state.
  const Action *end = nullptr;
  std::vector<int> dropped; // the lines of captures and quits
  for (const Action &action : actions) {
    if (end) {
      error = printable(path) + ":" + std::to_string(action.line) + ": an action after the end";
      return false;
    }
    if (action.kind == Action::Kind::saved)
      end = &action;
    if (action.kind == Action::Kind::keys || action.kind == Action::Kind::saved)
      state.actions.push_back(action);
    else
      dropped.push_back(action.line);
  }
  if (!end) {
    error = printable(path) + ": not a state, or cut short: it has no 'saved' line at its end";
    return false;
  }
  state.program = end->file;
  for (const std::string &program : state.run.programs)
    if (!is_kestrax_program(program)) {
      error = printable(path) + ": names the program " + printable(program) +
              ", which is not one of Kestrax's";
      return false;
    }
  // The run is in its last program when it is saved (a rewind's may be cut
  // before the program that made it started).
  if (!own && !state.run.programs.empty() && state.run.programs.back() != state.program) {
    error = printable(path) + ":" + std::to_string(end->line) + ": saved in " +
            printable(state.program) + ", but its run is in " +
            printable(state.run.programs.back()) + " there";
    return false;
  }
  if (!own && !check_recorded_times(state.actions, path, error))
    return false;
  // The recording up to the line of its end, without the captures and
  // quits: a load that goes on with --record writes this text again.
  size_t at = 0;
  auto next_drop = dropped.begin();
  for (int line = 1; line < end->line && at < text.size(); ++line) {
    size_t next = text.find('\n', at);
    next = next == std::string::npos ? text.size() : next + 1;
    if (next_drop != dropped.end() && *next_drop == line)
      ++next_drop;
    else
      state.text.append(text, at, next - at);
    at = next;
  }
  return true;
}

} // namespace host
