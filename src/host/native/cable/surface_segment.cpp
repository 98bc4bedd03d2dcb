/*
 * Finds the System V segment behind an address by reading /proc/self/maps, and keeps at most one
 * segment attached at a time. It remembers the last id that failed, so that id is not tried again.
 */
#include "host/native/cable/surface_segment.h"

#include <sys/shm.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace host {

int sysv_segment_holding(const void *address) {
  FILE *maps = std::fopen("/proc/self/maps", "re");
  if (!maps)
    return -1;
  auto at = reinterpret_cast<uintptr_t>(address);
  int id = -1;
  char line[512];
  while (std::fgets(line, sizeof line, maps)) {
    uintptr_t first = 0, end = 0;
    unsigned long inode = 0;
    char path[64] = {};
    // start-end perms offset device inode path
    if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %*s %*s %*s %lu %63s", &first, &end, &inode,
                    path) == 4 &&
        first <= at && at < end) {
      // Only the mapping that contains the address is looked at; if it is not named /SYSV, the
      // result stays -1.
      if (std::strncmp(path, "/SYSV", 5) == 0)
        id = static_cast<int>(inode);
      break;
    }
  }
  std::fclose(maps);
  return id;
}

// The same id returns the current address at once; any other id detaches first, so a refused id
// leaves nothing attached.
void *AttachedSegment::attach(int id) {
  if (id == id_)
    return at_;
  detach();
  if (id < 0 || id == refused_)
    return nullptr;
  shmid_ds about{};
  // IPC_STAT gives the size for size(); shmat signals failure with (void *)-1, which is checked
  // along with null.
  void *at = shmctl(id, IPC_STAT, &about) == 0 ? shmat(id, nullptr, 0) : nullptr;
  if (!at || at == reinterpret_cast<void *>(-1)) {
    refused_ = id;
    return nullptr;
  }
  id_ = id;
  at_ = at;
  size_ = about.shm_segsz;
  return at_;
}

void AttachedSegment::detach() {
  if (at_)
    shmdt(at_);
  id_ = -1;
  at_ = nullptr;
  size_ = 0;
}

} // namespace host
