#include "hall/worker.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "hall/games.h"
#include "hall/recording_check.h"

namespace hall {

int64_t unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool verify_one(Store &store, const WorkerConfig &config, const std::string &worker) {
  std::optional<Submission> job = store.claim(worker, unix_now(), config.lease);
  if (!job)
    return false;
  CheckedRecording checked = check_recording(job->recording, config.build, config.programs);
  if (checked.status != 0) {
    store.reject(job->id, worker, checked.status, checked.error);
    return true;
  }
  ReplayResult played = replay(config.programs_dir, checked, config.limits);
  if (played.status != 0) {
    store.reject(job->id, worker, played.status, played.error);
    return true;
  }
  for (Entry &e : played.games) {
    e.assisted = checked.assisted;
    if (e.name.empty())
      e.name = job->given_name;
  }
  store.complete(job->id, worker, played.games, unix_now());
  return true;
}

void verify_until(Store &store, const WorkerConfig &config, const std::string &worker,
                  const std::atomic<bool> &stop) {
  while (!stop) {
    bool worked = false;
    try {
      worked = verify_one(store, config, worker);
    } catch (const std::exception &e) {
      std::fprintf(stderr, "kxhall: %s: %s\n", worker.c_str(), e.what());
    }
    if (!worked)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

} // namespace hall
