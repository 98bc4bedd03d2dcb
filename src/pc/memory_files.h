// Files the DOS services keep in memory instead of the host's folder: a
// replay runs with the contents its recorded run read, and never reads or
// writes the player's own files of those names. Names compare as DOS
// compares them, without regard to case.
#pragma once
#include <cstdint>
#include <string>

#include <optional>

#include "pc/config.h"

namespace pc::memory_files {

// An open file: a copy of its contents that takes the file's place when it
// is closed (a file opened read-only gives nothing back).
struct Handle {
  std::string name; // upper case
  std::string data;
  size_t position = 0;
  bool writable = false;
};

// DOS's spelling of a name for comparing: upper case.
std::string dos_key(const std::string &name);

// An empty set without `only_these`: every name is the host's.
void set(const MemoryFiles &files, bool only_these = false);
// A file met later in a run, held from now on unless one of its name is
// held already.
void add(const std::string &name, const std::optional<std::string> &contents);
bool holds(const std::string &name);
// The contents under `name` now; none when the file is missing.
std::optional<std::string> contents(const std::string &name);

// `rewrite` creates or empties the file ("w+b", "wb"); otherwise it must
// exist. False when it does not.
bool open(const std::string &name, bool rewrite, bool writable, Handle &handle);
int read(Handle &handle, uint8_t *bytes, uint16_t count);
int write(Handle &handle, const uint8_t *bytes, uint16_t count);
void close(Handle &handle);

} // namespace pc::memory_files
