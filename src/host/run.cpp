/*
 * Takes a run from the command line to an exit status. Order: options, script, font, a windowed or
 * headless session, power-on with the session as the machine's host, then the program and the
 * session's finish. Mistakes in the command line return 2. Failing to load the font or open the
 * window or outputs returns 1. Otherwise the status is the program's own code, made 1 if finish
 * fails. A second power_on with no host detaches the machine before the session is destroyed.
 */
#include "host/run.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "host/font.h"
#include "host/headless_host.h"
#include "host/options.h"
#include "host/printable.h"
#include "host/script.h"
#include "host/window_host.h"

namespace host {

namespace {

bool same_file(const std::string &a, const std::string &b) {
  std::error_code error;
  // The error_code overload returns false instead of throwing when a file is missing, as a record
  // file often is. The string comparison still catches the same path spelled the same way.
  return a == b || std::filesystem::equivalent(a, b, error);
}

// The session starts inside: its first actions may end the run already.
int run_program(Session &session, int (*program)()) {
  // Besides returning, the program ends by throwing ProgramExit or PowerOff, each carrying the
  // status to return.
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

int run(int argc, char **argv, const ProgramInfo &info, int (*program)()) {
  Options options;
  std::string error;
  if (!parse_options(argc, argv, options, error)) {
    std::fprintf(stderr, "%s: %s\n%s", info.name, error.c_str(), usage(info.name).c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(usage(info.name).c_str(), stdout);
    return 0;
  }
  // This is checked before anything opens the record file, so the script cannot be truncated by
  // its own recording.
  if (!options.script.empty() && !options.record.empty() &&
      same_file(options.script, options.record)) {
    std::fprintf(stderr, "%s: --record %s would overwrite the script\n%s", info.name,
                 printable(options.record).c_str(), usage(info.name).c_str());
    return 2;
  }
  std::vector<Action> actions;
  if (!options.script.empty() && !parse_script(options.script, actions, error)) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    return 2;
  }
  std::optional<Font> font = load_font(kDefaultFontPath, error);
  if (!font) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    return 1;
  }

  pc::MachineConfig config;
  config.adapter = info.adapter;
  config.fm_card = options.fm_card;
  config.mpu401 = options.mpu401;
  // A continuation starts the machine's clock at the time and tick count it carries.
  if (options.continuation.active) {
    config.start_time = options.continuation.time;
    config.start_ticks = options.continuation.ticks;
  }

  std::unique_ptr<Session> session;
  WindowHost *window = nullptr;
  if (options.headless) {
    session = std::make_unique<HeadlessHost>(info.name, options, std::move(actions), *font);
  } else {
    auto host = std::make_unique<WindowHost>(info.name, options, std::move(actions), *font);
    // The window is opened before the synthesizer is decided, so has_sound can answer.
    if (!host->open(error)) {
      std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
      return 1;
    }
    window = host.get();
    session = std::move(host);
  }
  // The synthesizer runs only when someone listens.
  config.fm_output = !options.wav.empty() || (window && window->has_sound());
  if (!session->open_outputs(error)) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    return 1;
  }

  pc::power_on(config, session.get());
  // begin is called only after the machine is powered on with the session as its host.
  if (window)
    window->begin();
  int status = run_program(*session, program);
  if (!session->finish())
    status = 1;
  // A default config with the FM card off: powering on with it and no host leaves the machine
  // holding no pointer to the session, which is destroyed when run returns.
  pc::MachineConfig off;
  off.fm_card = false;
  pc::power_on(off, nullptr); // the host goes away
  return status;
}

} // namespace host
