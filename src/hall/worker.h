// A verifier: claims queued submissions, replays them and writes what the
// replay played (or why it was refused), until told to stop.
#pragma once
#include <atomic>
#include <set>
#include <string>

#include "hall/lockstep_results.h"
#include "hall/replay.h"
#include "hall/store.h"

namespace hall {

struct WorkerConfig {
  std::string programs_dir, build;
  std::set<std::string> programs;
  ReplayLimits limits;
  int64_t lease = 600;      // seconds a claim holds
  int64_t retry_after = 30; // seconds before a claim given back on a fault of the hall's
  // A live run's games as its replay in step played them (a serving
  // hall's): taken instead of a second, whole replay.
  LockstepResults *lockstep = nullptr;
};

// Verifies one claimed submission, if one waits; false when none did.
bool verify_one(Store &store, const WorkerConfig &config, const std::string &worker);

// verify_one until `stop` (or a stop signal), resting a moment when the
// queue is empty.
void verify_until(Store &store, const WorkerConfig &config, const std::string &worker,
                  const std::atomic<bool> &stop);

int64_t unix_now();

} // namespace hall
