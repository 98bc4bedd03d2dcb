// The session's states: the host's keys save the run so far to a slot and
// load it again, in a program started anew from the state's first program.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/run/printable.h"
#include "host/run/session.h"

namespace host {

namespace {

// The program file of `program`: this one's own, or the one DOS would find
// in the current folder (as the launcher finds the games).
std::string program_file(const std::string &program, const std::string &running) {
  std::error_code error;
  if (program == running) {
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
  }
  std::string wanted = program + ".EXE";
  for (const auto &entry : std::filesystem::directory_iterator(".", error)) {
    std::string name = entry.path().filename().string();
    std::string upper = name;
    for (char &c : upper)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == wanted && entry.is_regular_file(error))
      return std::filesystem::absolute(entry.path(), error).string();
  }
  return "";
}

// The run so far in a file of its own for the program started next.
std::string write_run_file(const std::string &text) {
  const char *folder = std::getenv("TMPDIR");
  std::string path = std::string(folder && *folder ? folder : "/tmp") + "/kestrax-run-XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0)
    return "";
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    ok = n > 0 || (n < 0 && errno == EINTR);
    done += n > 0 ? size_t(n) : 0;
  }
  ok = close(fd) == 0 && ok;
  if (!ok) {
    unlink(path.c_str());
    return "";
  }
  return path;
}

} // namespace

void Session::set_recorded(RecordedRun run, std::optional<State> state) {
  script_files_ = !run.files.empty();
  run_ = std::move(run);
  if (state) {
    run_ = state->run;
    state_ = std::move(state);
    loading_ = true;
  }
}

void Session::file_first_opened(const std::string &name,
                                const std::optional<std::string> &contents) {
  recorder_.file(name, contents);
  check_outputs();
}

void Session::note(const std::string &text, const std::string &detail) {
  std::fprintf(stderr, "%s: %s%s\n", name_, text.c_str(), detail.c_str());
  show_note(text);
}

void Session::host_key(HostKey key, Moment moment, pc::Time now) {
  switch (key) {
  case HostKey::save:
    save_state(moment, now);
    break;
  case HostKey::load:
    load_state();
    break;
  case HostKey::previous_slot:
  case HostKey::next_slot:
    slot_ = (slot_ + (key == HostKey::next_slot ? 1 : kSlots - 1)) % kSlots;
    note("slot " + std::to_string(slot_));
    break;
  }
}

void Session::save_state(Moment moment, pc::Time now) {
  std::string text =
      recorder_.text() + format_script_time(moment_time(moment, now)) + " saved " + name_ + "\n";
  std::string path = slot_path(name_, slot_), error;
  std::string slot = "slot " + std::to_string(slot_);
  if (write_state(path, text, error)) {
    note("saved to " + slot, " (" + printable(path) + ")");
  } else {
    note("cannot save to " + slot + ": " + error);
  }
}

void Session::load_state() {
  std::string path = slot_path(name_, slot_);
  std::string slot = "slot " + std::to_string(slot_);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
    note(slot + " is empty");
    return;
  }
  State state;
  std::string error;
  if (!read_state(path, state, error)) {
    note(error);
    return;
  }
  if (state.program != name_) {
    note(printable(path) + ": a state of " + printable(state.program) + ", not of " + name_);
    return;
  }
  std::string first = state.run.programs.empty() ? name_ : state.run.programs.front();
  std::string program = program_file(first, name_);
  if (program.empty()) {
    note("cannot load " + slot + ": no program file " + printable(first) + ".EXE here");
    return;
  }
  StateOptions states = passed_states(nullptr);
  states.load = path;
  states.loaded = true;
  states.append = true;
  std::vector<std::string> args{program};
  args.insert(args.end(), options_.passed_on.begin(), options_.passed_on.end());
  for (std::string &option : state_options(states))
    args.push_back(std::move(option));
  std::vector<char *> argv;
  for (std::string &arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The run begins again from power on, in a fresh process as at its start.
  pc::fm_render_to_now();
  flush_outputs();
  sound_finished();
  execv(program.c_str(), argv.data());
  note("cannot load " + slot + ": cannot start " + printable(program) + ": " +
       std::strerror(errno));
}

void Session::go_live() {
  loading_ = false;
  if (wants_fm_output())
    pc::fm_start_output();
  recorder_.set_muted(false);
  if (!script_files_)
    pc::use_memory_files({}); // the player's own files from here on
  went_live();
  note(options_.states.loaded ? "loaded slot " + std::to_string(slot_)
                              : "loaded " + printable(options_.states.load));
}

StateOptions Session::passed_states(Continuation *continuation) {
  StateOptions states;
  states.slot = slot_;
  if (loading_) {
    // The next program loads on: the same state, the same actions.
    states.load = options_.states.load;
    states.loaded = options_.states.loaded;
    states.script_at = options_.states.script_at;
  } else {
    // The script alone, from its first action not yet done.
    size_t loaded = state_ ? state_->actions.size() : 0;
    size_t base = next_;
    if (continuation)
      for (size_t due : continuation->script_due)
        base = std::min(base, due);
    base = std::max(base, loaded);
    states.script_at = options_.states.script_at + (base - loaded);
    if (continuation) {
      continuation->script_next = next_ - base;
      for (size_t &due : continuation->script_due)
        due = due >= base ? due - base : 0;
    }
  }
  if (continuation)
    states.run_file = write_run_file(recorder_.text());
  return states;
}

} // namespace host
