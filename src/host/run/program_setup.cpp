#include "host/run/program_setup.h"

#include <cstdio>
#include <filesystem>

#include "host/run/printable.h"
#include "host/run/settings.h"

namespace host {

namespace {

bool same_file(const std::string &a, const std::string &b) {
  std::error_code error;
  return a == b || std::filesystem::equivalent(a, b, error);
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
  std::string error;
  std::vector<std::string> arguments(argv, argv + argc);
  if (settings && !arguments_with_settings(argc, argv, arguments, error)) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    return 2;
  }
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
  if (!options.script.empty() && !options.record.empty() &&
      same_file(options.script, options.record)) {
    std::fprintf(stderr, "%s: --record %s would overwrite the script\n%s", info.name,
                 printable(options.record).c_str(), usage(info.name).c_str());
    return 2;
  }
  if (!options.script.empty() && !parse_script(options.script, setup.actions, error)) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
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

int run_session(Session &session, pc::MachineConfig config, int (*program)()) {
  std::string error;
  if (!session.open_outputs(error)) {
    std::fprintf(stderr, "%s: %s\n", session.program_name(), error.c_str());
    return 1;
  }
  config.fm_output = session.wants_fm_output();
  pc::power_on(config, &session);
  session.begin();
  int status = run_program(session, program);
  if (!session.finish())
    status = 1;
  pc::MachineConfig off;
  off.fm_card = false;
  pc::power_on(off, nullptr); // the host goes away
  return status;
}

} // namespace host
