#include "host/window/snapshot_keeper.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <numeric>

#include "host/run/snapshot_key.h"
#include "host/run/states.h"
#include "host/window/held_snapshot.h"

namespace host {

namespace {

constexpr uint32_t kTicksPerSecond = 18; // 18.2 timer ticks a second
// Beyond this many the oldest go, whatever their memory.
constexpr size_t kMaxSnapshots = 96;
// The budget is looked at every this many snapshots (reading each one's
// memory costs a moment).
constexpr uint64_t kMemoryLookEvery = 8;

uint64_t pss_of(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string word;
  uint64_t kib = 0;
  while (rollup >> word)
    if (word == "Pss:") {
      rollup >> kib;
      break;
    }
  return kib * 1024;
}

} // namespace

uint32_t snapshot_spacing(uint32_t age) {
  // Each second for the last half minute, then every 15 s to five minutes
  // back, every two minutes beyond: a load anywhere runs on two minutes of
  // play at most (a few milliseconds), F8 at every step nearly none.
  if (age < 30 * kTicksPerSecond)
    return kTicksPerSecond;
  if (age < 300 * kTicksPerSecond)
    return 15 * kTicksPerSecond;
  return 120 * kTicksPerSecond;
}

void SnapshotKeeper::add(int socket, const LinkMessage &message) {
  Entry entry;
  entry.socket = socket;
  entry.pid = snapshot_socket::hello(socket);
  entry.tick = static_cast<uint32_t>(message.a);
  entry.key_size = static_cast<size_t>(std::max(message.c, 0));
  entry.key_hash = message.d;
  entry.made = ++made_;
  if (entry.pid <= 0) {
    close(socket);
    return;
  }
  entries_.push_back(entry);
  thin();
  if (made_ % kMemoryLookEvery == 0)
    while (entries_.size() > 1 && memory() > kBudgetBytes)
      drop(0); // the oldest: sorted by tick
}

void SnapshotKeeper::thin() {
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry &a, const Entry &b) { return a.tick < b.tick; });
  while (entries_.size() > kMaxSnapshots)
    drop(0);
  if (entries_.empty())
    return;
  uint32_t latest = entries_.back().tick;
  // From the latest back: one too near the one kept after it goes, the one
  // made later (of the run as it is now) staying.
  for (size_t kept = entries_.size() - 1; kept > 0;) {
    size_t i = kept - 1;
    if (entries_[kept].tick - entries_[i].tick >= snapshot_spacing(latest - entries_[i].tick)) {
      kept = i;
      continue;
    }
    if (entries_[i].made > entries_[kept].made && kept != entries_.size() - 1) {
      drop(kept);
      kept = i;
    } else {
      drop(i);
      --kept;
    }
  }
}

void SnapshotKeeper::drop(size_t index) {
  // Its socket closing ends it; the window's loop reaps it.
  close(entries_[index].socket);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

uint64_t SnapshotKeeper::memory() const {
  return std::accumulate(entries_.begin(), entries_.end(), uint64_t(0),
                         [](uint64_t sum, const Entry &e) { return sum + pss_of(e.pid); });
}

int SnapshotKeeper::find(int order_descriptor) {
  LoadOrder order;
  State state;
  std::string error;
  if (entries_.empty() || !read_load_order(order_descriptor, order) ||
      !read_state_text(order.state_text, order.state, state, error, true) || state.actions.empty())
    return -1;
  uint32_t end = state.actions.back().tick;
  // The hash of the state's text at each snapshot's key size, in one pass.
  std::vector<size_t> order_by_size(entries_.size());
  std::iota(order_by_size.begin(), order_by_size.end(), size_t(0));
  std::sort(order_by_size.begin(), order_by_size.end(),
            [&](size_t a, size_t b) { return entries_[a].key_size < entries_[b].key_size; });
  std::vector<bool> candidate(entries_.size(), false);
  uint64_t hash = kTextHashStart;
  size_t hashed = 0;
  for (size_t i : order_by_size) {
    const Entry &e = entries_[i];
    if (e.key_size > state.text.size() || e.tick > end)
      continue;
    hash = text_hash(state.text.data() + hashed, e.key_size - hashed, hash);
    hashed = e.key_size;
    candidate[i] = hash == e.key_hash;
  }
  // The latest first: the least to run on.
  for (size_t i = entries_.size(); i-- > 0;)
    if (candidate[i] && snapshot_socket::serves(entries_[i].socket, order_descriptor)) {
      last_served_ = entries_[i].tick;
      return entries_[i].socket;
    }
  return -1;
}

pid_t SnapshotKeeper::start(int socket) {
  return snapshot_socket::start(socket);
}

void SnapshotKeeper::ended(pid_t pid) {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].pid == pid) {
      drop(i);
      return;
    }
}

void SnapshotKeeper::clear() {
  std::vector<pid_t> pids;
  for (const Entry &e : entries_) {
    close(e.socket);
    pids.push_back(e.pid);
  }
  entries_.clear();
  // Each ends as its socket closes; none is left behind unreaped.
  for (pid_t pid : pids)
    waitpid(pid, nullptr, 0);
}

} // namespace host
