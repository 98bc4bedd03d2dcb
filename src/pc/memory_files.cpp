/*
 * Keeps one process-wide table of files in memory, keyed by upper-cased name, that the DOS
 * services use in place of the host's folder. set replaces the whole table and add inserts only
 * names not yet held. open copies a file's contents into a Handle, and read and write work on that
 * copy alone. close puts a writable handle's copy back into the table, so other opens see the
 * changes only after it.
 */
#include "pc/memory_files.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace pc::memory_files {
namespace {

MemoryFiles g_files;       // by upper-case name
bool g_only_these = false; // every name is held: the host's files are never used

} // namespace

std::string dos_key(const std::string &name) {
  std::string key = name;
  for (char &c : key)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

void set(const MemoryFiles &files, bool only_these) {
  g_only_these = only_these;
  g_files.clear();
  for (const auto &[name, data] : files)
    g_files[dos_key(name)] = data;
}

void add(const std::string &name, const std::optional<std::string> &contents) {
  g_files.emplace(dos_key(name), contents);
}

bool holds(const std::string &name) {
  return g_only_these || g_files.count(dos_key(name)) > 0;
}

std::optional<std::string> contents(const std::string &name) {
  auto found = g_files.find(dos_key(name));
  return found == g_files.end() ? std::nullopt : found->second;
}

bool open(const std::string &name, bool rewrite, bool writable, Handle &handle) {
  std::optional<std::string> &file = g_files[dos_key(name)];
  if (!rewrite && !file)
    return false;
  // A rewrite starts from an empty copy; the table still holds the old contents until close.
  handle = Handle{dos_key(name), rewrite ? std::string() : *file, 0, writable};
  return true;
}

int read(Handle &handle, uint8_t *bytes, uint16_t count) {
  size_t n =
      std::min<size_t>(count, handle.data.size() - std::min(handle.position, handle.data.size()));
  if (n > 0)
    std::memcpy(bytes, handle.data.data() + handle.position, n);
  handle.position += n;
  return static_cast<int>(n);
}

int write(Handle &handle, const uint8_t *bytes, uint16_t count) {
  if (!handle.writable)
    return -1;
  // Writing past the end grows the copy; e.g. 4 bytes, position 2, count 5 resizes it to 7.
  if (handle.data.size() < handle.position + count)
    handle.data.resize(handle.position + count);
  std::memcpy(handle.data.data() + handle.position, bytes, count);
  handle.position += count;
  return count;
}

void close(Handle &handle) {
  // A read-only handle's copy is dropped, leaving the table unchanged.
  if (handle.writable)
    g_files[handle.name] = std::move(handle.data);
  handle = Handle{};
}

} // namespace pc::memory_files
