#include "host/run/states/snapshot_key.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace host {

namespace {

// The interrupt a line of a recording begins with ("TICK" or
// "TICK+MICROSECONDS", then a space); none for a line without a time.
std::optional<uint32_t> line_tick(const char *line, const char *end) {
  uint64_t tick = 0;
  const char *at = line;
  for (; at < end && *at >= '0' && *at <= '9' && at - line < 10; ++at)
    tick = tick * 10 + uint64_t(*at - '0');
  if (at == line || tick > UINT32_MAX || at == end || (*at != ' ' && *at != '+'))
    return std::nullopt;
  return static_cast<uint32_t>(tick);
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
template <typename Visit> void each_line(const std::string &text, size_t from, Visit visit) {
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
template <typename Keep> void key_parts(const std::string &text, uint32_t tick, Keep keep) {
  each_line(text, 0, [&](const char *line, const char *next) {
    std::optional<uint32_t> at = line_tick(line, next);
    // What acts at interrupt `tick` or later has not acted yet.
    if (at && *at >= tick)
      return false;
    if (!at || !dropped_by_states(line, next))
      keep(line, size_t(next - line));
    return true;
  });
}

} // namespace

std::string snapshot_key(const std::string &text, uint32_t tick) {
  std::string key;
  key_parts(text, tick, [&](const char *part, size_t size) { key.append(part, size); });
  return key;
}

KeyDigest snapshot_key_digest(const std::string &text, uint32_t tick) {
  KeyDigest digest;
  key_parts(text, tick, [&](const char *part, size_t size) {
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
  key_parts(file_text, UINT32_MAX, [&](const char *part, size_t length) {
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

bool snapshot_serves_file(const std::string &key, uint32_t tick, const std::string &file_text) {
  size_t matched = 0;
  bool serves = false; // no end after the key: no state
  each_line(file_text, 0, [&](const char *line, const char *next) {
    std::optional<uint32_t> at = line_tick(line, next);
    if (at && dropped_by_states(line, next))
      return true;
    size_t size = size_t(next - line);
    if (matched < key.size()) {
      if (matched + size > key.size() || key.compare(matched, size, line, size) != 0)
        return false;
      matched += size;
      return true;
    }
    if (!at)
      return true;
    // The first line with a time after the key: its end at the latest.
    serves = *at >= tick;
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
