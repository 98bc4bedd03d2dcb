// The host's file system as the virtual DOS uses it. DOS knows only plain
// files: a named pipe or a device under a DOS name is no file here, and is
// never opened in a way that could block. A file written anew ("w+b") is
// replaced in one step when it is closed, keeping its permission bits, its
// owner and group, and, through a symbolic link, the link.
#pragma once
#include <sys/types.h>

#include <string>

namespace pc::host_files {

// Opens an existing regular file (`flags`: O_RDONLY, O_WRONLY or O_RDWR).
// Returns a descriptor, or -1 when it is missing, not a regular file or
// may not be opened so.
int open_regular(const std::string &path, int flags);

// A file being written anew. While `temp` is set, `fd` writes a new file
// beside `target` that takes its place on commit; otherwise `fd` writes over
// the target itself (its folder takes no new file), which is cut to the new
// length on commit and gets its old contents back on failure.
struct Rewrite {
  int fd = -1;
  std::string temp, target;
  std::string old_contents; // written in place: the front of the old file
  off_t old_size = 0;
};

// Starts writing `path` anew: a missing file is created, an existing regular
// file that may be opened with `flags` (O_WRONLY or O_RDWR) is replaced,
// anything else fails. False with nothing changed on failure.
bool begin_rewrite(const std::string &path, int flags, Rewrite &rewrite);

// Ends the rewrite: with `complete` the new contents take the file's place,
// otherwise they are dropped (the old file stays, unless it was being
// written in place). True when the file now holds what was written.
bool end_rewrite(Rewrite &rewrite, bool complete);

} // namespace pc::host_files
