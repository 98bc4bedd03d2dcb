#include "host/native/snapshots/snapshot_keeper.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/native/snapshots/held_snapshot.h"
#include "host/run/states/snapshot_key.h"

namespace host {

namespace {

constexpr uint32_t kTicksPerSecond = 18; // 18.2 timer ticks a second
// Beyond this many the oldest go, whatever their memory.
constexpr size_t kMaxSnapshots = 128;

} // namespace

uint32_t snapshot_spacing(uint32_t distance) {
  // Each second for half a minute about where the run is, then every 15 s
  // to five minutes away, every minute beyond: a load anywhere runs on a
  // minute of play at most (a few milliseconds), F8 nearly none.
  if (distance < 30 * kTicksPerSecond)
    return kTicksPerSecond;
  if (distance < 300 * kTicksPerSecond)
    return 15 * kTicksPerSecond;
  return 60 * kTicksPerSecond;
}

namespace {
// The spacing kept at `tick` when the run is at `current`, either side.
uint32_t spacing_at(uint32_t tick, uint32_t current) {
  return snapshot_spacing(tick > current ? tick - current : current - tick);
}
} // namespace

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
  // Snapshots grow as the run goes on from them, and more come between two
  // measures: they are thinned to well under the budget, once a measure
  // (those dropped for it are gone from the next).
  uint64_t used = gauge_.bytes();
  uint64_t target = kBudgetBytes / 8 * 7;
  if (used > target && gauge_.measures() != acted_on_) {
    acted_on_ = gauge_.measures();
    // As many as take it back under, at their mean size.
    size_t over = static_cast<size_t>((used - target) * entries_.size() / used) + 1;
    for (; over > 0 && entries_.size() > 2; --over)
      drop(sparsest_to_lose());
  }
  watch();
}

uint32_t SnapshotKeeper::now() const {
  // Where the run is: the snapshot made last.
  auto last = std::max_element(entries_.begin(), entries_.end(),
                               [](const Entry &a, const Entry &b) { return a.made < b.made; });
  return last == entries_.end() ? 0 : last->tick;
}

void SnapshotKeeper::thin() {
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry &a, const Entry &b) { return a.tick < b.tick; });
  while (entries_.size() > kMaxSnapshots)
    drop(sparsest_to_lose());
  uint32_t current = now();
  // The stretches lie still on the run's ticks, so that a snapshot kept as
  // it ages is kept on: two in one stretch, the one made earlier goes (of
  // a run left by a load). The earliest stays: it serves every load.
  auto stretch = [&](const Entry &e) {
    uint32_t spacing = spacing_at(e.tick, current);
    return std::make_pair(spacing, e.tick / spacing);
  };
  for (size_t i = entries_.size() - 1; i > 0; --i) {
    if (stretch(entries_[i - 1]) != stretch(entries_[i]))
      continue;
    drop(i - 1 > 0 && entries_[i - 1].made < entries_[i].made ? i - 1 : i);
  }
}

size_t SnapshotKeeper::sparsest_to_lose() const {
  // The one whose loss leaves the smallest gap for its distance from where
  // the run is: the densest stretch thins first. The latest stays, and so
  // does the earliest, which serves every load of the run (there is one a
  // second into it).
  uint32_t current = now();
  size_t best = entries_.size() - 1;
  double best_gap = 0;
  for (size_t i = 1; i + 1 < entries_.size(); ++i) {
    double gap =
        double(entries_[i + 1].tick - entries_[i - 1].tick) / spacing_at(entries_[i].tick, current);
    if (best == entries_.size() - 1 || gap < best_gap) {
      best = i;
      best_gap = gap;
    }
  }
  return best;
}

void SnapshotKeeper::drop(size_t index) {
  // Its socket closing ends it; the window's loop reaps it.
  close(entries_[index].socket);
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

void SnapshotKeeper::watch() {
  std::vector<pid_t> pids;
  for (const Entry &e : entries_)
    pids.push_back(e.pid);
  gauge_.watch(std::move(pids));
}

int SnapshotKeeper::find(int order_descriptor) {
  LoadOrder order;
  if (entries_.empty() || !read_load_order(order_descriptor, order))
    return -1;
  // The state's digests at each snapshot's key size, in one pass over it;
  // the snapshot itself then compares the whole key.
  std::vector<size_t> sizes;
  for (const Entry &e : entries_)
    sizes.push_back(e.key_size);
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  std::vector<KeyDigest> digests = file_key_digests(order.state_text, sizes);
  auto matches = [&](const Entry &e) {
    auto at = std::lower_bound(sizes.begin(), sizes.end(), e.key_size);
    size_t i = static_cast<size_t>(at - sizes.begin());
    return i < digests.size() && digests[i].hash == e.key_hash;
  };
  // The latest first: the least to run on.
  for (size_t i = entries_.size(); i-- > 0;)
    if (matches(entries_[i]) && snapshot_socket::serves(entries_[i].socket, order_descriptor)) {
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
      watch();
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
