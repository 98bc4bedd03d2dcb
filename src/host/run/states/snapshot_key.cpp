#include "host/run/states/snapshot_key.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace host {

namespace {

// Whether a line of a recording acted before `moment`: its time ("TICK" or
// "TICK+MICROSECONDS", then a space) comes first. Nothing for a line
// without a time.
std::optional<bool> acted_before(const char *line, const char *end, const ScriptTime &moment) {
  uint64_t tick = 0;
  const char *at = line;
  for (; at < end && *at >= '0' && *at <= '9' && at - line < 10; ++at)
    tick = tick * 10 + uint64_t(*at - '0');
  if (at == line || tick > UINT32_MAX || at == end || (*at != ' ' && *at != '+'))
    return std::nullopt;
  if (tick != moment.tick)
    return tick < moment.tick;
  // In the moment's own tick: nothing comes before its interrupt; before a
  // fine moment come the interrupt and the earlier fine moments.
  if (!moment.after)
    return false;
  if (*at == ' ')
    return true;
  const char *word = at;
  while (word < end && *word != ' ' && *word != '\n')
    ++word;
  std::optional<ScriptTime> time = parse_script_time(std::string(line, word));
  // A time that does not read is no moment after this one.
  return !time || !time->after || *time->after < *moment.after;
}

// A capture or a quit: a state drops them, so a key does too.
bool dropped_by_states(const char *line, const char *end) {
  const char *word = static_cast<const char *>(std::memchr(line, ' ', size_t(end - line)));
  if (!word)
    return false;
  ++word;
  for (const char *kind : {"screen", "text", "state", "quit"}) {
    size_t n = std::strlen(kind);
    if (size_t(end - word) >= n && std::memcmp(word, kind, n) == 0 &&
        (word + n == end || word[n] == ' ' || word[n] == '\n'))
      return true;
  }
  return false;
}

// Calls `visit(line, next)` for each line of `text` from `from` on (`next`:
// the line after it), until it returns false.
template <typename Visit> void each_line(std::string_view text, size_t from, Visit visit) {
  const char *end = text.data() + text.size();
  for (const char *line = text.data() + from; line < end;) {
    const char *newline = static_cast<const char *>(std::memchr(line, '\n', size_t(end - line)));
    const char *next = newline ? newline + 1 : end;
    if (!visit(line, next))
      return;
    line = next;
  }
}

// Calls `keep(begin, size)` for each stretch of `text` the key holds.
template <typename Keep>
void key_parts(const std::string &text, const ScriptTime &moment, Keep keep) {
  each_line(text, 0, [&](const char *line, const char *next) {
    std::optional<bool> before = acted_before(line, next, moment);
    // What acts at `moment` or later has not acted yet.
    if (before && !*before)
      return false;
    if (!before || !dropped_by_states(line, next))
      keep(line, size_t(next - line));
    return true;
  });
}

} // namespace

ScriptTime moment_after(const ScriptTime &moment) {
  return {moment.tick, moment.after ? *moment.after + 1 : 0};
}

std::string snapshot_key(const std::string &text, const ScriptTime &moment) {
  std::string key;
  key_parts(text, moment, [&](const char *part, size_t size) { key.append(part, size); });
  return key;
}

KeyDigest snapshot_key_digest(const std::string &text, const ScriptTime &moment) {
  KeyDigest digest;
  key_parts(text, moment, [&](const char *part, size_t size) {
    digest.hash = text_hash(part, size, digest.hash);
    digest.size += size;
  });
  return digest;
}

std::vector<KeyDigest> file_key_digests(const std::string &file_text,
                                        const std::vector<size_t> &sizes) {
  std::vector<KeyDigest> digests;
  KeyDigest digest;
  auto size = sizes.begin();
  // Every line counts but captures and quits, up to the end of the file:
  // the sizes tell how far.
  key_parts(file_text, at_interrupt(UINT32_MAX), [&](const char *part, size_t length) {
    for (size_t done = 0; size != sizes.end() && done <= length;) {
      size_t step = std::min(length - done, *size - digest.size);
      digest.hash = text_hash(part + done, step, digest.hash);
      digest.size += step;
      done += step;
      if (digest.size != *size)
        break;
      digests.push_back(digest);
      ++size;
    }
  });
  return digests;
}

std::optional<size_t> snapshot_serves(const SnapshotPlace &snapshot, std::string_view load_first,
                                      std::string_view file_text) {
  // A load starts its state's run from its first program, as the
  // snapshot's run started.
  // Nor can a key longer than the file be its start (a quick no for the
  // snapshots taken after the state's moment).
  const std::string_view key = snapshot.key;
  if (snapshot.first != load_first || key.size() > file_text.size())
    return std::nullopt;
  size_t matched = 0, lines = 0;
  std::optional<size_t> serves; // no end after the key: no state
  each_line(file_text, 0, [&](const char *line, const char *next) {
    std::optional<bool> before = acted_before(line, next, snapshot.moment);
    if (before && dropped_by_states(line, next)) {
      ++lines;
      return true;
    }
    size_t size = size_t(next - line);
    if (matched < key.size()) {
      if (matched + size > key.size() || key.compare(matched, size, line, size) != 0)
        return false;
      matched += size;
      ++lines;
      return true;
    }
    if (!before) {
      ++lines;
      return true;
    }
    // The first line with a time after the key: its end at the latest.
    if (!*before)
      serves = lines;
    return false;
  });
  return serves;
}

uint64_t text_hash(const char *text, size_t size, uint64_t hash) {
  for (size_t i = 0; i < size; ++i) {
    hash ^= static_cast<uint8_t>(text[i]);
    hash *= 1099511628211ull;
  }
  return hash;
}

} // namespace host
