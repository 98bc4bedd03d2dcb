// What a run must have been given before a timer interrupt to be in the
// same state there: the text of its recording up to that interrupt, the
// captures and quits left out (as a state leaves them out). A snapshot of
// the running machine taken just before interrupt `tick` serves a load of
// any state whose text starts with its key and goes on with nothing more
// before that interrupt.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The key of a run whose recording text is `text` (a live run's, which
// holds nothing later; or a state's being loaded, cut here) just before
// interrupt `tick`.
std::string snapshot_key(const std::string &text, uint32_t tick);

// 64-bit FNV-1a: a quick look for a key among many; snapshot_serves_file
// decides.
// Goes on from `hash`, the hash of the text before `text`.
constexpr uint64_t kTextHashStart = 14695981039346656037ull;
uint64_t text_hash(const char *text, size_t size, uint64_t hash = kTextHashStart);

// The key's size and hash, made without the key itself.
struct KeyDigest {
  size_t size = 0;
  uint64_t hash = kTextHashStart;
};
KeyDigest snapshot_key_digest(const std::string &text, uint32_t tick);

// The digests of a state file's text (read as a state reads it) cut at each
// of `sizes` (ascending; a size past its text gives no hash): the keys of
// the snapshots that may serve it have these.
std::vector<KeyDigest> file_key_digests(const std::string &file_text,
                                        const std::vector<size_t> &sizes);

// A snapshot keyed `key` at interrupt `tick` is, there, the state whose
// file's whole text is `file_text`: read as a state reads it (its captures
// and quits left out, its end a line with a time), without making the
// state.
bool snapshot_serves_file(const std::string &key, uint32_t tick, const std::string &file_text);

} // namespace host
