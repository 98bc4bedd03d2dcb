// What a live run's replay in step played (its games, and its logs of
// unlocks and splits), by the run's submission: its verification takes
// them rather than replay the whole recording a second time. A run whose replay failed, was stopped
// or is not known here is replayed whole, as an upload is.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "hall/replay.h"

namespace hall {

class LockstepResults {
public:
  // A replay in step will give (or drop) the games of `submission`.
  void expect(int64_t submission);
  void give(int64_t submission, ReplayResult played);
  void drop(int64_t submission);
  // What `submission`'s replay played, waiting up to `wait` for it to end;
  // nothing when it is not expected, was dropped or does not end in time.
  std::optional<ReplayResult> take(int64_t submission, std::chrono::milliseconds wait);

private:
  std::mutex mutex_;
  std::condition_variable given_;
  std::map<int64_t, std::optional<ReplayResult>> results_; // nullopt: expected
};

} // namespace hall
