// Where a snapshot of the running machine stands, and which loads it
// serves, for every host. A snapshot stands at a moment of its run: the
// lines of the run's recording before that moment had acted when it was
// taken, none from it on. Its key is what the run had been given before
// that moment: the text of its recording up to there, the captures and
// quits left out (as a state leaves them out). It serves a load of any
// state whose text starts with its key and goes on with nothing more
// before its moment.
//
// Moments are ordered as a script's times are: interrupt TICK comes before
// the fine moments TICK+MICROSECONDS, which come before interrupt TICK+1.
// The window's snapshots are taken just before interrupt TICK and stand at
// at_interrupt(TICK); the page's are taken at the start of a halt at a fine moment M,
// once what acts at M has acted, and stand at moment_after(M).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/run/script/script_time.h"

namespace host {

// The moment of interrupt `tick`, before anything that acts at it.
constexpr ScriptTime at_interrupt(uint32_t tick) {
  return {tick, std::nullopt};
}
// The next moment after `moment`: what acts at `moment` comes before it.
ScriptTime moment_after(const ScriptTime &moment);

// The key of a run whose recording text is `text` (a live run's, which
// holds nothing later; or a state's being loaded, cut here) at `moment`.
std::string snapshot_key(const std::string &text, const ScriptTime &moment);

// 64-bit FNV-1a: a quick look for a key among many; snapshot_serves
// decides.
// Goes on from `hash`, the hash of the text before `text`.
constexpr uint64_t kTextHashStart = 14695981039346656037ull;
uint64_t text_hash(const char *text, size_t size, uint64_t hash = kTextHashStart);

// The key's size and hash, made without the key itself.
struct KeyDigest {
  size_t size = 0;
  uint64_t hash = kTextHashStart;
};
KeyDigest snapshot_key_digest(const std::string &text, const ScriptTime &moment);

// The digests of a state file's text (read as a state reads it) cut at each
// of `sizes` (ascending; a size past its text gives no hash): the keys of
// the snapshots that may serve it have these.
std::vector<KeyDigest> file_key_digests(const std::string &file_text,
                                        const std::vector<size_t> &sizes);

// A snapshot, as the load's decision needs it.
struct SnapshotPlace {
  std::string_view first; // the program its run began in
  std::string_view key;   // snapshot_key at `moment`
  ScriptTime moment;
};

// Whether `snapshot` serves a load that starts the program `load_first` on
// the state whose file's whole text is `file_text` (read as a state reads
// it: its captures and quits left out, its end a line with a time), without
// making the state. When it does: how many of the file's lines come before
// the snapshot's moment, the state's actions on them done there.
std::optional<size_t> snapshot_serves(const SnapshotPlace &snapshot, std::string_view load_first,
                                      std::string_view file_text);

} // namespace host
