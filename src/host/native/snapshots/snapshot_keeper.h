// The window's cache of loads: the snapshots the machine took (held
// paused, each a process of its own behind a socket), spaced more widely
// the further back they lie, within a memory budget. A load the machine
// asks for goes to the latest snapshot that serves it.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/native/cable/window_link.h"
#include "host/native/snapshots/memory_gauge.h"

namespace host {

class SnapshotKeeper {
public:
  // The snapshots' memory together, proportional set size.
  static constexpr uint64_t kBudgetBytes = uint64_t(64) << 20;

  SnapshotKeeper() = default;
  SnapshotKeeper(const SnapshotKeeper &) = delete;
  SnapshotKeeper &operator=(const SnapshotKeeper &) = delete;
  ~SnapshotKeeper() { clear(); }

  // A snapshot the machine took (`message`) behind `socket`, now the
  // keeper's. Older ones may go to keep the spacing and the budget.
  void add(int socket, const LinkMessage &message);
  // Starts the machine that takes on the load in the order `order`
  // (held_snapshot.h), from the latest snapshot that serves it. `ready` is called once
  // one is ready, before it starts (the machine asking ends then). Returns
  // the new machine's process id; 0 when no snapshot serves; -1 when one
  // was ready but failed to start.
  template <typename Ready> pid_t load(int order, Ready ready) {
    int socket = find(order);
    if (socket < 0)
      return 0;
    ready();
    return start(socket);
  }
  // The interrupt of the snapshot that took the last load on.
  uint32_t last_served() const { return last_served_; }
  // A child process of the window ended: a snapshot that died is dropped.
  void ended(pid_t pid);
  // Ends every snapshot and waits for them.
  void clear();

  size_t size() const { return entries_.size(); }

private:
  struct Entry {
    int socket = -1;
    pid_t pid = -1;
    uint32_t tick = 0;
    size_t key_size = 0;
    uint64_t key_hash = 0;
    uint64_t made = 0; // the order they came in
  };
  int find(int order);
  pid_t start(int socket);
  // Keeps one snapshot in each stretch of the run as long as the spacing
  // at its age (the one of the run as it is now: made last).
  void thin();
  size_t sparsest_to_lose() const;
  uint32_t now() const;
  void drop(size_t index);
  // The gauge watches the snapshots there are now.
  void watch();

  std::vector<Entry> entries_;
  uint64_t made_ = 0;
  uint32_t last_served_ = 0;
  MemoryGauge gauge_;
  uint64_t acted_on_ = 0; // the gauge's measure the budget was last kept by
};

// How far apart snapshots are kept, in timer ticks, `distance` ticks away
// from where the run is.
uint32_t snapshot_spacing(uint32_t distance);

} // namespace host
