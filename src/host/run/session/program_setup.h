// What every host does to start a program: read its options, script and
// font, and run it on a fresh machine with a session of the host's kind.
#pragma once
#include <optional>
#include <vector>

#include "host/entry.h"
#include "host/picture/font.h"
#include "host/run/config/options.h"
#include "host/run/script/script.h"
#include "host/run/session/session.h"

namespace host {

struct ProgramSetup {
  Options options;
  std::vector<Action> actions;  // a state's keys first, when one is loaded
  RecordedRun run;              // what the script carries
  std::optional<State> state;   // loaded first (--load)
  std::vector<Action> keyboard; // the player's keys of a headless test (--kx-keyboard)
  std::optional<Font> font;
};

// Reads the command line, after the settings file's lines when `settings`.
// Returns the exit status when the program must not start (a mistake, with
// its one-line message; --help), nothing when it may.
std::optional<int> read_setup(int argc, char **argv, const ProgramInfo &info, bool settings,
                              ProgramSetup &setup);

// The machine the program is for, continuing the timeline of the program it
// replaces.
pc::MachineConfig machine_config(const ProgramInfo &info, const Options &options);

// Opens the session's outputs, powers the machine on with it (the
// synthesizer running when the session wants its output), runs the program
// to its end and powers off. Returns the exit status.
int run_session(Session &session, pc::MachineConfig config, int (*program)());
// A machine started from a snapshot goes on with `next` as its session
// (the one the run began with is gone): the run ends with it.
void session_replaced(Session &next);

} // namespace host
