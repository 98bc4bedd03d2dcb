// run/states/: states and snapshots. A state is the run so far as a
// recording (states.h); a snapshot of the running machine serves a load
// when the run had been given the same before it (snapshot_key.h).
//
// Quick saves. A state is the run so far as a recording, cut at the moment
// it was taken and ended there by `TICK saved PROGRAM`; loading it runs it
// again from power on, with no picture, no sound and no file written, and
// goes on live from its end. States live in saves/ in the current folder,
// one a slot and program: saves/KXEGAHI-slot3.txt.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/run/input/keystroke.h"
#include "host/run/script/script.h"

namespace host {

constexpr int kSlots = 10;
constexpr const char *kSavesFolder = "saves";

// The host's own keys, which never reach the game (it reads no function
// key): F2 saves, F4 loads, F6 and F7 choose the slot, F8 rewinds. While a
// recording is watched: F1 pauses, F9 and F10 make it slower and faster,
// F3 jumps back 10 s and Shift+F3 forward.
enum class HostKey {
  save,
  load,
  previous_slot,
  next_slot,
  rewind,
  replay_pause,
  replay_slower,
  replay_faster,
  replay_back,
  replay_forward,
};
// The keys that steer a replay: the host's keyboard's alone (a script
// that names them gives them to the game, as it always did).
constexpr bool steers_replay(HostKey key) {
  return key >= HostKey::replay_pause;
}

// One step of a rewind: about 2 s of game time.
constexpr pc::Time kRewindStep = 2 * pc::kTimePerSecond;
std::optional<HostKey> host_key_for(const Keystroke &key);

std::string slot_path(const std::string &program, int slot);

// Writes the state under `path` in one step: a new file beside it takes its
// place only when complete, so a full disk leaves the old state and no part
// of a new one. False with a one-line `error`.
bool write_state(const std::string &path, const std::string &text, std::string &error);

// A state as a program runs it: its keys and its end.
struct State {
  std::vector<Action> actions; // the keys, then `saved`
  RecordedRun run;
  std::string text;    // the recording up to its end, without the end
  std::string program; // where it was saved
};

// The run so far (a recording's text) cut at the virtual time `at`: every
// line before it, and the end there. Keys after it are gone, so the state
// is the run as it would have been with nothing pressed from then on.
std::string cut_run(const std::string &run, pc::Time at, const std::string &program);

// The run so far, or a rewind's state, for the program started next in
// place of this one: a file in memory it inherits, named by a path. Empty
// when none could be made.
std::string write_handed_file(const std::string &text);
// This process is done with it (no path of that kind: nothing).
void drop_handed_file(const std::string &path);

// Kestrax's own programs, the only ones a state may name.
bool is_kestrax_program(const std::string &name);

// Reads and checks a state: a regular file of kMaxScriptSize at most that
// parses, ends in the program its run is in, names Kestrax's programs alone
// and asks for no more game time than check_recorded_times allows (`own`:
// a rewind's, made by this run, which may wait longer and end before the
// program that made it started). Its captures and
// quit are no part of it: they are dropped from its text. False with one
// line naming the file (and the line) in `error`.
bool read_state(const std::string &path, State &state, std::string &error, bool own = false);
// The same for a state's text already read; `path` only names it.
bool read_state_text(const std::string &text, const std::string &path, State &state,
                     std::string &error, bool own = false);

} // namespace host
