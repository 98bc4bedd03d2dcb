// run/config/: the run's configuration. The options every program takes
// (options.h, written out for readers by option_docs.h), the player's
// settings file (settings.h), and the reading of any file that may come
// from someone else (regular_file.h), with the small text helpers they
// share (printable.h, trimmed.h) and the build's identity.
//
// The host options every program takes. They configure the host and the
// machine, never the game.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/picture/crt_look.h"
#include "host/picture/render.h"
#include "host/run/aids/aid_options.h"
#include "host/run/input/bindings.h"
#include "host/run/outputs/video_sink.h"
#include "host/run/script/replay_control.h"
#include "pc/machine.h"

namespace host {

// Where a program started by exec in place picks up the timeline of the one
// it replaces. Passed on in hidden options.
struct Continuation {
  bool active = false;
  pc::Time time = 0;
  uint32_t ticks = 0;
  size_t script_next = 0;            // first script action not yet started
  std::vector<size_t> script_due;    // captures started but not yet taken
  std::vector<uint16_t> keys;        // the BIOS buffer, oldest first
  std::string video;                 // the video writer in use (VideoRequest::continuation)
  std::vector<std::string> programs; // the run's programs before this one, first first
};

// The host's states as a program started anew or in place takes them on.
// Passed on in hidden options.
struct StateOptions {
  std::string load;     // the state to run first (--load)
  bool loaded = false;  // started by the load key: say so when live
  int slot = 0;         // the slot the keys save to and load from
  size_t script_at = 0; // the script's first action not yet taken
  std::string run_file; // the run so far, as a recording (removed once read)
  bool append = false;  // outputs continue (a load started this program)
  bool rewound = false; // the state is a rewind's, removed once loaded
};

// A recording being watched, as the program started next takes it on; and,
// for tests of a headless run steering one, the player's keys. Passed on in
// hidden options.
struct ReplayOptions {
  ReplayState state;
  std::string keyboard;   // a script of the keys the player presses
  size_t keyboard_at = 0; // the first of them not yet pressed
};

// A script read as it grows (a replay kept in step with a game being
// played): a pipe or socket says how far its lines reach ("TICKS BYTES"
// lines: every line of the first TICKS ticks is in the script's first BYTES
// bytes), and the run waits there for more. Passed on in a hidden option.
struct FollowOptions {
  int fd = -1;
  uint32_t known_ticks = 0; // the ticks whose lines are all in (0: none yet)
  size_t bytes = 0;         // of the script read so far
};

struct Options {
  bool headless = false;
  std::string script;
  std::string record;            // the run written as a script that gives it again
  bool replace_captures = false; // a recording's captures may replace files already there
  bool fm_card = true;
  bool mpu401 = false;
  std::string mpu_log, opl_log, wav;
  std::string games_log; // one JSON line for each game played
  std::string live;      // the hall a live run is streamed to (http://HOST:PORT)
  std::string live_run;  // a file with the live run the replaced program streamed
  // Achievements and splits (docs/achievements.md).
  std::string achievements_log; // one JSON line for each achievement unlocked
  std::string splits_log;       // one JSON line for each split of a game
  bool splits = false;          // the split timer over the picture
  std::string livesplit;        // HOST:PORT of a LiveSplit Server
  std::string video;            // .mp4, .webm or .mkv
  int video_width = kVideoWidth, video_height = kVideoHeight;
  int scale = 0; // 0: fit the screen
  bool fullscreen = false;
  bool pause_unfocused = false; // the machine stops while the window has no focus
  bool help = false;
  Phosphor phosphor = Phosphor::white;
  Look look = Look::sharp; // of the window, the page and the video
  Bindings bindings;       // keys and buttons of the game in play
  AidOptions aids;         // speech, pace, calm, colours, controls
  Continuation continuation;
  StateOptions states;
  ReplayOptions replay;
  FollowOptions follow;
  // The options as given, without the hidden ones: what an exec passes on.
  std::vector<std::string> passed_on;
};

// One host option, as the command line (--NAME, --NAME=VALUE or --NAME
// VALUE), the usage text and the settings file (NAME=VALUE, NAME=yes) know
// it.
struct OptionSpec {
  enum class Use {
    setting, // lasting: also a line of the settings file
    run,     // belongs to one run: the command line only
    hidden,  // passed on by exec in place: neither usage nor settings
    off,     // turns a lasting flag off again: one usage line for all of them
  };
  const char *name;  // "scale"
  const char *value; // what the value is called in the usage ("N"); nullptr for a flag
  Use use;
  // The usage's description; further lines are indented under the first.
  const char *help;
  // Stores the value (ignored by a flag); false when it is not one this
  // option takes.
  bool (*set)(Options &options, const std::string &value);
  // A lasting flag's form that turns it off ("fm" for "no-fm"): the last one
  // given wins, and the settings file's NAME=no is this form.
  const char *off = nullptr;
};

// Every option, hidden ones too, in the order the usage lists them.
std::span<const OptionSpec> option_table();

// The option named `name` (without the dashes); nullptr when none is.
const OptionSpec *find_option(const std::string &name);

// Parses argv[1..]. On a mistake returns false with `error` naming the
// option or value in one line.
bool parse_options(int argc, char **argv, Options &options, std::string &error);

std::string usage(const char *program_name);

// Whether argv continues a run: the program was started by exec in place.
bool continues_a_run(int argc, char **argv);

// The hidden options that continue `continuation` in the next program.
std::vector<std::string> continuation_options(const Continuation &continuation);

// The options (some hidden) that pass `states` on.
std::vector<std::string> state_options(const StateOptions &states);

// The hidden option that passes `follow` on.
std::string follow_option(const FollowOptions &follow);

// The hidden options that pass `replay` on (none for a run that watches
// nothing).
std::vector<std::string> replay_options(const ReplayOptions &replay);

} // namespace host
