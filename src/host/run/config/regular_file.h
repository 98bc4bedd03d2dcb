// Files a run reads that may come from anyone: scripts, recordings, states
// and the settings file. Only a regular file is opened, in a way that
// cannot wait (a named pipe, a device or a folder under the name is no
// file here), and it is read up to a limit, never further.
#pragma once
#include <cstddef>
#include <string>

namespace host {

struct RegularFileRead {
  enum class Status {
    read,        // `text` holds the whole file
    cannot,      // `reason` (an errno) says why; ENOENT when it is missing
    not_regular, // a pipe, a device, a folder...
    too_large,   // more than the limit
  } status = Status::read;
  int reason = 0;
  bool found = true; // false when looking for it failed (`reason`)
};

RegularFileRead read_regular_file(const std::string &path, size_t limit, std::string &text);

// What went wrong, for a message ("not a regular file"); "" when it was read.
std::string regular_file_problem(const RegularFileRead &result, size_t limit);

// "64 KiB", "16 MiB".
std::string size_name(size_t bytes);

} // namespace host
