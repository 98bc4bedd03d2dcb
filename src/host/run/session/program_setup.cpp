#include "host/run/session/program_setup.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "host/run/config/build_identity.h"
#include "host/run/config/printable.h"
#include "host/run/config/regular_file.h"
#include "host/run/config/settings.h"
#include "host/run/outputs/capture.h"

namespace host {

namespace {

// Where writing `path` would land: through every symbolic link, also one
// that names a file not yet there, with "." and ".." taken out.
std::filesystem::path landing(const std::string &path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path p = fs::absolute(path, error);
  for (int links = 0; links < 40 && fs::is_symlink(fs::symlink_status(p, error)); ++links) {
    fs::path target = fs::read_symlink(p, error);
    if (error)
      break;
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  fs::path landed = fs::weakly_canonical(p, error);
  return error ? p.lexically_normal() : landed;
}

// A file as the run would write it: where it lands, and the file already
// there (a hard link is the same file under another name).
struct FileId {
  std::filesystem::path landed;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;

  explicit FileId(const std::string &path) : landed(landing(path)) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
      exists = true;
      device = st.st_dev;
      inode = st.st_ino;
    }
  }
  bool operator==(const FileId &other) const {
    return landed == other.landed ||
           (exists && other.exists && device == other.device && inode == other.inode);
  }
};

// The files a run writes, by option, and the script: no two may be one
// file, or the run would write them into each other. One line, or "".
std::string files_in_conflict(const Options &options, const std::vector<Action> &actions) {
  struct Named {
    std::string what; // "--wav w.wav"
    FileId id;
  };
  std::vector<Named> outputs;
  for (auto [option, file] : {std::pair{"--record", &options.record},
                              {"--opl-log", &options.opl_log},
                              {"--mpu-log", &options.mpu_log},
                              {"--wav", &options.wav},
                              {"--games-log", &options.games_log},
                              {"--achievements-log", &options.achievements_log},
                              {"--splits-log", &options.splits_log},
                              {"--video", &options.video}})
    if (!file->empty())
      outputs.push_back({std::string(option) + " " + printable(*file), FileId(*file)});
  if (!options.script.empty()) {
    FileId script(options.script);
    for (const Named &output : outputs)
      if (output.id == script)
        return output.what + " would overwrite the script";
    outputs.push_back({"the script", script});
  }
  // Written as files: a named pipe with no reader would make the run wait
  // for ever, a folder or a socket cannot be written. A device such as
  // /dev/null takes what is written.
  for (const Named &output : outputs) {
    struct stat st;
    if (output.what != "the script" && output.id.exists &&
        stat(output.id.landed.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode))
      return output.what + " is not a regular file or a device";
  }
  for (size_t i = 0; i < outputs.size(); ++i)
    for (size_t j = i + 1; j < outputs.size(); ++j)
      if (outputs[i].id == outputs[j].id)
        return outputs[i].what + " and " + outputs[j].what + " name the same file";
  std::set<std::string> seen; // a capture may be taken into one file again and again
  for (const Action &action : actions) {
    if (action.file.empty() || !seen.insert(action.file).second)
      continue;
    FileId capture(action.file);
    for (const Named &output : outputs)
      if (output.id == capture)
        return printable(options.script) + ":" + std::to_string(action.line) + ": the capture " +
               printable(action.file) + " would overwrite " + output.what;
  }
  return "";
}

// A recording of another build may play differently where the game changed.
void note_other_build(const char *program, const std::string &path, const RecordedRun &run) {
  if (!run.build.empty() && run.build != build_identity())
    std::fprintf(stderr, "%s: %s was recorded by another build (%s; this is %s)\n", program,
                 printable(path).c_str(), run.build.c_str(), build_identity());
}

// A recording starts in the program that made it.
bool starts_here(const char *program, const std::string &path, const RecordedRun &run) {
  if (run.programs.empty() || run.programs.front() == program)
    return true;
  std::fprintf(stderr, "%s: %s is a run of %s, not of %s\n", program, printable(path).c_str(),
               printable(run.programs.front()).c_str(), program);
  return false;
}

// A recording may come from anyone: it asks for no more game time than its
// keys allow, and its captures write only new files of plain names.
// `captures_new`: no capture may replace a file there now (the run's first
// program, without --replace-captures).
bool check_recording(const std::string &path, std::vector<Action> &script, const RecordedRun &run,
                     bool captures_new, std::string &error) {
  if (!check_recorded_times(script, path, error))
    return false;
  std::set<std::string> seen;
  for (Action &action : script) {
    action.from_recording = true;
    if (action.file.empty() || action.kind == Action::Kind::saved ||
        !seen.insert(action.file).second)
      continue;
    if (std::string problem = recorded_capture_problem(action.file, run, captures_new);
        !problem.empty()) {
      error = printable(path) + ":" + std::to_string(action.line) + ": " + printable(problem);
      return false;
    }
  }
  return true;
}

// A script that grows as it is played is read as far as it was said to
// reach: what is after may be a line still being written.
bool read_script(const Options &options, std::vector<Action> &script, std::string &error,
                 RecordedRun &run) {
  if (options.follow.fd < 0)
    return parse_script(options.script, script, error, &run);
  std::string text;
  RegularFileRead read = read_regular_file(options.script, kMaxScriptSize, text);
  if (read.status != RegularFileRead::Status::read || text.size() < options.follow.bytes) {
    error =
        printable(options.script) + ": cannot read the script: " +
        (read.status != RegularFileRead::Status::read ? regular_file_problem(read, kMaxScriptSize)
                                                      : std::string("shorter than it was"));
    return false;
  }
  text.resize(options.follow.bytes);
  return parse_script_text(text, options.script, script, error, &run);
}

// The state's keys, then the script from where it stands.
bool read_state_and_script(const char *program, ProgramSetup &setup) {
  Options &options = setup.options;
  bool first = !options.continuation.active;
  std::string error;
  std::vector<Action> script;
  if (!options.script.empty()) {
    if (!read_script(options, script, error, setup.run)) {
      std::fprintf(stderr, "%s: %s\n", program, error.c_str());
      return false;
    }
    if (first && options.states.load.empty() && options.states.script_at == 0) {
      if (!starts_here(program, options.script, setup.run))
        return false;
      note_other_build(program, options.script, setup.run);
    }
    bool captures_new = first && !options.states.append && !options.replace_captures;
    if (!setup.run.programs.empty() &&
        !check_recording(options.script, script, setup.run, captures_new, error)) {
      std::fprintf(stderr, "%s: %s\n", program, error.c_str());
      return false;
    }
  }
  if (!options.states.load.empty()) {
    State state;
    if (!read_state(options.states.load, state, error, options.states.rewound)) {
      std::fprintf(stderr, "%s: %s\n", program, error.c_str());
      return false;
    }
    // A state without program lines is a run of this program alone.
    if (state.run.programs.empty() && state.program != program) {
      std::fprintf(stderr, "%s: %s: a state of %s, not of %s\n", program,
                   printable(options.states.load).c_str(), printable(state.program).c_str(),
                   program);
      return false;
    }
    for (Action &action : state.actions)
      action.from_recording = true;
    if (first) {
      if (!starts_here(program, options.states.load, state.run))
        return false;
      note_other_build(program, options.states.load, state.run);
    }
    setup.actions = state.actions;
    setup.state = std::move(state);
  }
  // The script's actions stay where they are: a recording of millions of
  // keys is never held twice.
  size_t from = std::min(options.states.script_at, script.size());
  script.erase(script.begin(), script.begin() + long(from));
  if (setup.actions.empty()) {
    setup.actions = std::move(script);
  } else {
    setup.actions.reserve(setup.actions.size() + script.size());
    setup.actions.insert(setup.actions.end(), std::make_move_iterator(script.begin()),
                         std::make_move_iterator(script.end()));
  }
  return true;
}

// The player's keys of a test: keys and a quit, nothing else.
bool read_keyboard(const char *program, ProgramSetup &setup) {
  const std::string &path = setup.options.replay.keyboard;
  if (path.empty())
    return true;
  std::string error;
  if (!parse_script(path, setup.keyboard, error)) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return false;
  }
  for (const Action &action : setup.keyboard)
    if (action.kind != Action::Kind::keys && action.kind != Action::Kind::quit) {
      std::fprintf(stderr, "%s: %s:%d: the player's keys hold keys and a quit alone\n", program,
                   printable(path).c_str(), action.line);
      return false;
    }
  return true;
}

// The session starts inside: its first actions may end the run already.
int run_program(Session &session, int (*program)()) {
  try {
    session.start();
    return program();
  } catch (const pc::ProgramExit &exit) {
    return exit.code;
  } catch (const pc::PowerOff &off) {
    return off.code;
  }
}

} // namespace

std::optional<int> read_setup(int argc, char **argv, const ProgramInfo &info, bool settings,
                              ProgramSetup &setup) {
  Options &options = setup.options;
  std::string error, warning;
  std::vector<std::string> arguments(argv, argv + argc);
  if (settings && !arguments_with_settings(argc, argv, arguments, error, warning)) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    return 2;
  }
  if (!warning.empty())
    std::fprintf(stderr, "%s: %s\n", info.name, warning.c_str());
  std::vector<char *> argument_pointers;
  for (std::string &argument : arguments)
    argument_pointers.push_back(argument.data());
  if (!parse_options(static_cast<int>(argument_pointers.size()), argument_pointers.data(), options,
                     error)) {
    std::fprintf(stderr, "%s: %s\n%s", info.name, error.c_str(), usage(info.name).c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(usage(info.name).c_str(), stdout);
    return 0;
  }
  if (!read_state_and_script(info.name, setup) || !read_keyboard(info.name, setup))
    return 2;
  // The script's place passed on by exec in place must fit the script.
  const Continuation &continuation = options.continuation;
  bool place_fits = continuation.script_next <= setup.actions.size();
  for (size_t due : continuation.script_due)
    place_fits = place_fits && due < continuation.script_next;
  if (continuation.active && !place_fits) {
    std::fprintf(stderr, "%s: bad value for option --kx-continue: the script has %zu actions\n%s",
                 info.name, setup.actions.size(), usage(info.name).c_str());
    return 2;
  }
  if (std::string conflict = files_in_conflict(options, setup.actions); !conflict.empty()) {
    std::fprintf(stderr, "%s: %s\n%s", info.name, conflict.c_str(), usage(info.name).c_str());
    return 2;
  }
  setup.font = load_font(kDefaultFontPath, error);
  if (!setup.font) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    return 1;
  }
  return std::nullopt;
}

pc::MachineConfig machine_config(const ProgramInfo &info, const Options &options) {
  pc::MachineConfig config;
  config.adapter = info.adapter;
  config.fm_card = options.fm_card;
  config.mpu401 = options.mpu401;
  if (options.continuation.active) {
    config.start_time = options.continuation.time;
    config.start_ticks = options.continuation.ticks;
  }
  return config;
}

namespace {
Session *g_running = nullptr; // the session the machine runs with
} // namespace

void session_replaced(Session &next) {
  g_running = &next;
}

int run_session(Session &session, pc::MachineConfig config, int (*program)()) {
  std::string error;
  if (!session.open_outputs(error)) {
    std::fprintf(stderr, "%s: %s\n", session.program_name(), error.c_str());
    return 1;
  }
  g_running = &session;
  config.fm_output = session.fm_output_at_power_on();
  pc::power_on(config, &session);
  session.begin();
  int status = run_program(session, program);
  if (!g_running->finish())
    status = 1;
  pc::MachineConfig off;
  off.fm_card = false;
  pc::power_on(off, nullptr); // the host goes away
  return status;
}

} // namespace host
