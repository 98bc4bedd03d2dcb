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

#include "host/run/config/printable.h"
#include "host/run/session/session.h"

namespace host {

namespace {

// The program file of `program`: this one's own, or the one DOS would find
// in the current folder (as the launcher finds the games); Kestrax's alone.
std::string program_file(const std::string &program, const std::string &running) {
  std::error_code error;
  if (!is_kestrax_program(program))
    return "";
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

} // namespace

void Session::set_recorded(RecordedRun run, std::optional<State> state) {
  // A recording (it names its program), or one the program before this
  // one watched. A script of the player's own, captures or keys, goes on
  // beside the keyboard as it always did.
  bool watched = !run.programs.empty() || options_.replay.state != ReplayState{};
  if (!options_.script.empty() && steers_replays() && watched) {
    replay_.emplace(schedule_.end(), options_.replay.state);
    if (!replay_->watching())
      schedule_.drop_keys(state ? state->actions.size() : 0); // taken over before
  }
  script_is_recording_ = !run.programs.empty();
  script_files_ = !run.files.empty() || script_is_recording_;
  run_ = std::move(run);
  if (state) {
    run_ = state->run;
    state_ = std::move(state);
    loading_ = true;
  }
}

pc::Time Session::load_end() const {
  if (!state_ || state_->actions.empty())
    return 0;
  const Action &end = state_->actions.back();
  return tick_time(end.tick) + end.after.value_or(0);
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
  case HostKey::rewind:
    rewind();
    break;
  default: // the replay's keys come from the host's keyboard alone (steer)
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
  StateOptions states = passed_states(nullptr);
  states.load = path;
  states.loaded = true;
  start_load(first, states, "cannot load " + slot);
}

void Session::rewind() {
  pc::Time back = kRewindStep;
  pc::Time at = pc::now() > back ? pc::now() - back : 0;
  std::string text = cut_run(recorder_.text(), at, name_);
  size_t program = text.find("\nprogram ");
  std::string first = program == std::string::npos
                          ? name_
                          : text.substr(program + 9, text.find('\n', program + 1) - program - 9);
  StateOptions states = passed_states(nullptr);
  // A state of its own, which the program that goes on live removes.
  states.load = write_handed_file(text);
  states.rewound = true;
  if (states.load.empty()) {
    note("cannot rewind: cannot write a file in the temporary folder");
    return;
  }
  start_load(first, states, "cannot rewind");
  drop_handed_file(states.load);
}

// Starts `first`, the state's first program, on the state: the run begins
// again from power on, as at its start.
void Session::start_load(const std::string &first, StateOptions states,
                         const std::string &failure) {
  states.append = true;
  std::vector<std::string> options = options_.passed_on;
  for (std::string &option : state_options(states))
    options.push_back(std::move(option));
  for (std::string &option : replay_options(passed_replay()))
    options.push_back(std::move(option));
  leaving_ = true;
  std::string why = start_anew(first, options);
  leaving_ = false;
  note(failure + ": " + why);
}

std::string Session::start_anew(const std::string &first, const std::vector<std::string> &options) {
  std::string program = program_file(first, name_);
  if (program.empty())
    return "no program file " + printable(first) + ".EXE here";
  std::vector<std::string> args{program};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char *> argv;
  for (std::string &arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pc::fm_render_to_now();
  flush_outputs();
  if (load_elsewhere(first, options))
    _exit(0); // as an exec would: nothing written or ended here
  sound_finished();
  // The load writes --video anew: this writer completes its file first, so
  // that two writers never write one file.
  if (video_)
    video_->finish(pc::now());
  execv(program.c_str(), argv.data());
  std::string why = "cannot start " + printable(program) + ": " + std::strerror(errno);
  sound_resumed();
  return why;
}

void Session::go_live() {
  loading_ = false;
  if (wants_fm_output())
    pc::fm_start_output();
  outputs_.set_loading(false);
  // A watched replay that jumps back goes on with the recording's keys.
  if (!replay())
    recorder_.note({pc::ticks(), std::nullopt}, options_.states.rewound ? "rewound" : "loaded");
  note_speed();
  if (!script_files_)
    pc::use_memory_files({}); // the player's own files from here on
  went_live();
  if (options_.states.rewound) {
    drop_handed_file(options_.states.load);
    note("rewound");
  } else {
    note(options_.states.loaded ? "loaded slot " + std::to_string(slot_)
                                : "loaded " + printable(options_.states.load));
  }
}

StateOptions Session::passed_states(Continuation *continuation) {
  StateOptions states;
  states.slot = slot_;
  if (loading_) {
    // The next program loads on: the same state, the same actions.
    states.load = options_.states.load;
    states.loaded = options_.states.loaded;
    states.rewound = options_.states.rewound;
    states.script_at = options_.states.script_at;
  } else {
    // The script alone, from its first action not yet done.
    size_t loaded = state_ ? state_->actions.size() : 0;
    size_t base = schedule_.next();
    if (continuation)
      for (size_t due : continuation->script_due)
        base = std::min(base, due);
    base = std::max(base, loaded);
    states.script_at = options_.states.script_at + (base - loaded);
    if (continuation) {
      continuation->script_next = schedule_.next() - base;
      for (size_t &due : continuation->script_due)
        due = due >= base ? due - base : 0;
    }
  }
  if (continuation)
    states.run_file = write_handed_file(recorder_.text());
  return states;
}

ReplayOptions Session::passed_replay() const {
  ReplayOptions replay = options_.replay;
  if (replay_)
    replay.state = replay_->state();
  replay.keyboard_at = keyboard_taken_;
  return replay;
}

} // namespace host
