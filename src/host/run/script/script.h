// run/script/: scripts and recordings. The script's lines (script.h) and
// their times (script_time.h), its actions against the machine's clock
// (script_schedule.h), the recording written as the run goes (recorder.h),
// a watched recording's controls (replay_control.h), and how a run fed by
// its script alone ends (stuck_run.h).
//
// The script: timed keystrokes and captures, one action per line.
//
//   TICK key NAME [NAME...]   TICK type TEXT   TICK screen FILE
//   TICK text FILE            TICK state FILE  TICK quit
//   TICK saved PROGRAM                         where a state ends
//   TICK note WORD                             a mark the recorder leaves
//                                              (loaded, rewound, took-over);
//                                              a replay passes over it
//
// TICK counts timer interrupts since the first program of the run started;
// TICK+MICROSECONDS is a moment after it (script_time.h).
//
// A recording also carries, in lines without a tick, what the run depended
// on besides its keys:
//
//   build ID                   the build that made it
//   program NAME               a program of the run starts (the first: the run's)
//   file NAME none|SIZE HEX    a file as the run first opened it
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/run/input/keystroke.h"
#include "host/run/script/script_time.h"
#include "pc/machine.h"

namespace host {

struct Action {
  enum class Kind { keys, screen, text, state, quit, saved } kind;
  uint32_t tick;
  std::optional<pc::Time> after; // TICK+MICROSECONDS: virtual time after tick_time(tick)
  std::vector<Keystroke> keys;   // keys
  std::string file;              // screen, text, state; saved: the program
  int line;
  // Of a recording or a state, which may come from anyone: the host's keys
  // it names (F2, F4...) go to the game as key words, and a capture is
  // taken only as recorded_capture_problem allows.
  bool from_recording = false;
};

// What a recording carries besides its actions.
struct RecordedRun {
  std::string build;                 // empty when it names none
  std::vector<std::string> programs; // in the order they started
  pc::MemoryFiles files;             // by name; the first line naming a file counts
  std::vector<std::string> notes;    // the notes' words, in order
  std::vector<uint32_t> note_ticks;  // and their ticks
};

// A script, a recording or a state is read up to this size: an hour of
// play records about 220 KB, a day (the longest a recording may last) a
// third of it.
constexpr size_t kMaxScriptSize = 16 * 1024 * 1024;

// A recording (it names its program) or a state may come from anyone: it
// may ask for no more game time than a game can last with the keys it has.
// No line comes more than an hour of game time after the one before it
// (the first: after the start), and the last comes within a day.
constexpr pc::Time kMaxQuietTime = 3600 * pc::kTimePerSecond;
constexpr pc::Time kMaxRecordedTime = 24 * kMaxQuietTime;

// False with "FILE:LINE: what is wrong" when `actions` ask for more.
bool check_recorded_times(const std::vector<Action> &actions, const std::string &path,
                          std::string &error);

// Reads the script. On a mistake returns false with `error` as
// "FILE:LINE: what is wrong". `run`, when given, gets the recording's lines
// without a tick.
bool parse_script(const std::string &path, std::vector<Action> &actions, std::string &error,
                  RecordedRun *run = nullptr);

// The same from text already read; `path` only names it in errors.
bool parse_script_text(const std::string &text, const std::string &path,
                       std::vector<Action> &actions, std::string &error,
                       RecordedRun *run = nullptr);

// Reads a whole file as it is; false with errno's reason in `error`.
bool read_whole_file(const std::string &path, std::string &text, std::string &error);

// A file line's contents, and back: "none", or "SIZE HEX".
std::string format_file_contents(const std::optional<std::string> &contents);

} // namespace host
