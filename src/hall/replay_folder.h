// The temporary folders replays run in, kxhall-XXXXXX in $TMPDIR (or /tmp).
// Each holds a marker naming the process that made it, so that the folders
// of a hall that was killed can be told from anyone else's and swept when a
// hall starts.
#pragma once
#include <string>

namespace hall {

// A folder of its own, removed with everything in it when this goes.
class ReplayFolder {
public:
  ReplayFolder();
  ReplayFolder(const ReplayFolder &) = delete;
  ~ReplayFolder();
  // "" when it could not be made.
  const std::string &path() const { return path_; }

private:
  std::string path_;
};

// The folder replay folders are made in.
std::string replay_folder_base();

// Removes the replay folders in `base` whose marker names a process that no
// longer runs: only folders named kxhall-XXXXXX, owned by this user, with a
// marker. Returns how many it removed.
int sweep_replay_folders(const std::string &base);

} // namespace hall
