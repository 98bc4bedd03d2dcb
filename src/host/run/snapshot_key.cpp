/*
 * Builds and checks keys for snapshots from a recording's text. A key is the recording's lines up
 * to the first timed line at or after a tick, without its capture and quit lines. A saved state's
 * text serves a snapshot when it begins with that key and its next timed line is not before the
 * tick. text_hash folds bytes into a running 64-bit value.
 */
#include "host/run/snapshot_key.h"

#include <optional>

#include "host/run/script_time.h"

namespace host {

namespace {

// The interrupt a line of a recording names, for lines with a time.
std::optional<uint32_t> line_tick(const std::string &text, size_t start, size_t end) {
  // The time is the line's first word, or the whole line when it has no space.
  size_t word = text.find(' ', start);
  if (word == std::string::npos || word > end)
    word = end;
  std::optional<ScriptTime> time = parse_script_time(text.substr(start, word - start));
  if (!time)
    return std::nullopt;
  return time->tick;
}

// A capture or a quit: a state drops them, so a key does too.
bool dropped_by_states(const std::string &text, size_t start, size_t end) {
  // A line with no word after its time is never dropped.
  size_t word = text.find(' ', start);
  if (word == std::string::npos || word >= end)
    return false;
  std::string rest = text.substr(word + 1, end - word - 1);
  for (const char *kind : {"screen", "text", "state", "quit"}) {
    std::string k = kind;
    // Matches the kind only as a whole word: "screen" or "screen x", not "screenshot".
    if (rest.compare(0, k.size(), k) == 0 &&
        (rest.size() == k.size() || rest[k.size()] == ' ' || rest[k.size()] == '\n'))
      return true;
  }
  return false;
}

size_t line_end(const std::string &text, size_t start) {
  size_t end = text.find('\n', start);
  // The end includes the newline, so a key keeps its lines' endings.
  return end == std::string::npos ? text.size() : end + 1;
}

} // namespace

std::string snapshot_key(const std::string &text, uint32_t tick) {
  std::string key;
  for (size_t start = 0; start < text.size();) {
    size_t end = line_end(text, start);
    std::optional<uint32_t> at = line_tick(text, start, end);
    // What acts at interrupt `tick` or later has not acted yet.
    if (at && *at >= tick)
      break;
    // Untimed lines are always kept; timed ones are kept unless a state drops them.
    if (!at || !dropped_by_states(text, start, end))
      key.append(text, start, end - start);
    start = end;
  }
  return key;
}

bool snapshot_serves(const std::string &key, uint32_t tick, const std::string &state_text,
                     uint32_t end_tick) {
  if (end_tick < tick || state_text.compare(0, key.size(), key) != 0)
    return false;
  // A key that does not end at a line's end could match part of a longer line.
  if (!key.empty() && key.back() != '\n')
    return false;
  // The first timed line after the key decides. If there is none, the state serves.
  for (size_t start = key.size(); start < state_text.size();) {
    size_t end = line_end(state_text, start);
    if (std::optional<uint32_t> at = line_tick(state_text, start, end))
      return *at >= tick;
    start = end;
  }
  return true;
}

// Each byte is xored in and the value multiplied; passing the last result as `hash` chains calls.
uint64_t text_hash(const char *text, size_t size, uint64_t hash) {
  for (size_t i = 0; i < size; ++i) {
    hash ^= static_cast<uint8_t>(text[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

} // namespace host
