/*
 * Prepares and runs one program of a run. read_setup() merges settings into the arguments, parses
 * the options, refuses a recording that would overwrite its script, and gathers a state's actions
 * and the script. The caller builds the machine with machine_config(). run_session() then opens
 * the outputs, powers the machine on with the session as host, runs the program, and powers off
 * with no host.
 */
#include "host/run/program_setup.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "host/run/build_identity.h"
#include "host/run/printable.h"
#include "host/run/settings.h"

namespace host {

namespace {

bool same_file(const std::string &a, const std::string &b) {
  std::error_code error;
  // The error_code form returns false rather than throwing, for instance when the record file does
  // not exist yet.
  return a == b || std::filesystem::equivalent(a, b, error);
}

// A recording of another build may play differently where the game changed.
void note_other_build(const char *program, const std::string &path, const RecordedRun &run) {
  // A recording with no build named is not reported.
  if (!run.build.empty() && run.build != build_identity())
    std::fprintf(stderr, "%s: %s was recorded by another build (%s; this is %s)\n", program,
                 printable(path).c_str(), run.build.c_str(), build_identity());
}

// A recording starts in the program that made it.
bool starts_here(const char *program, const std::string &path, const RecordedRun &run) {
  // A recording naming no programs is accepted by any program.
  if (run.programs.empty() || run.programs.front() == program)
    return true;
  std::fprintf(stderr, "%s: %s is a run of %s, not of %s\n", program, printable(path).c_str(),
               printable(run.programs.front()).c_str(), program);
  return false;
}

// The state's keys, then the script from where it stands.
bool read_state_and_script(const char *program, ProgramSetup &setup) {
  Options &options = setup.options;
  bool first = !options.continuation.active;
  std::string error;
  std::vector<Action> script;
  if (!options.script.empty()) {
    if (!parse_script(options.script, script, error, &setup.run)) {
      std::fprintf(stderr, "%s: %s\n", program, error.c_str());
      return false;
    }
    // Checked only at the start of a run that begins with the script itself; a continuation, a
    // loaded state or a script_at start is past the recording's beginning.
    if (first && options.states.load.empty() && options.states.script_at == 0) {
      if (!starts_here(program, options.script, setup.run))
        return false;
      note_other_build(program, options.script, setup.run);
    }
  }
  if (!options.states.load.empty()) {
    State state;
    if (!read_state(options.states.load, state, error)) {
      std::fprintf(stderr, "%s: %s\n", program, error.c_str());
      return false;
    }
    // Only the first program of a run checks the state's origin; later programs of the run take it
    // as it is.
    if (first) {
      if (!starts_here(program, options.states.load, state.run))
        return false;
      note_other_build(program, options.states.load, state.run);
    }
    setup.actions = state.actions;
    setup.state = std::move(state);
  }
  // The state's actions come first, then the script from script_at: 10 actions with script_at 4
  // adds actions 4 to 9, and script_at past the end adds none.
  size_t from = std::min(options.states.script_at, script.size());
  setup.actions.insert(setup.actions.end(), std::make_move_iterator(script.begin() + long(from)),
                       std::make_move_iterator(script.end()));
  return true;
}

// The session starts inside: its first actions may end the run already.
int run_program(Session &session, int (*program)()) {
  // An exit or power-off thrown while the session starts, or while the program runs, becomes the
  // exit status.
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

// Returns nothing when the program should go on; otherwise the status to exit with: 2 for bad
// arguments, a script or a state, 0 after --help, 1 when the font cannot load.
std::optional<int> read_setup(int argc, char **argv, const ProgramInfo &info, bool settings,
                              ProgramSetup &setup) {
  Options &options = setup.options;
  std::string error;
  std::vector<std::string> arguments(argv, argv + argc);
  if (settings && !arguments_with_settings(argc, argv, arguments, error)) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    return 2;
  }
  std::vector<char *> argument_pointers;
  // The pointers point into `arguments`, which must not change while they are used.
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
  if (!options.script.empty() && !options.record.empty() &&
      same_file(options.script, options.record)) {
    std::fprintf(stderr, "%s: --record %s would overwrite the script\n%s", info.name,
                 printable(options.record).c_str(), usage(info.name).c_str());
    return 2;
  }
  if (!read_state_and_script(info.name, setup))
    return 2;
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
  // A continued run resumes the machine's clock and ticks where the previous program left them.
  if (options.continuation.active) {
    config.start_time = options.continuation.time;
    config.start_ticks = options.continuation.ticks;
  }
  return config;
}

int run_session(Session &session, pc::MachineConfig config, int (*program)()) {
  std::string error;
  // Outputs open before power-on, so nothing the machine does is missed.
  if (!session.open_outputs(error)) {
    std::fprintf(stderr, "%s: %s\n", session.program_name(), error.c_str());
    return 1;
  }
  config.fm_output = session.fm_output_at_power_on();
  pc::power_on(config, &session);
  session.begin();
  int status = run_program(session, program);
  // A failed finish turns even a clean exit into status 1.
  if (!session.finish())
    status = 1;
  pc::MachineConfig off;
  off.fm_card = false;
  pc::power_on(off, nullptr); // the host goes away
  return status;
}

} // namespace host
