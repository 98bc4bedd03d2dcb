/*
 * Takes queued submissions off the store one at a time and turns each into a stored verdict.
 * verify_until keeps calling verify_one until stopped. verify_one claims a job under a lease, then
 * checks the recording. It takes the lockstep result or replays the recording, and then rejects
 * the job, gives it back or completes it. Awards and splits are saved only after complete
 * succeeds.
 */
#include "hall/worker.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "hall/entry_bound.h"
#include "hall/recording_check.h"
#include "hall/stop_signal.h"

namespace hall {

// Wall-clock seconds since the Unix epoch, used for claim leases, retry times and completion
// times.
int64_t unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool verify_one(Store &store, const WorkerConfig &config, const std::string &worker) {
  // With nothing queued this returns false, so verify_until rests before polling again.
  std::optional<Submission> job = store.claim(worker, unix_now(), config.lease);
  if (!job)
    return false;
  CheckedRecording checked = check_recording(job->recording, config.build, config.programs);
  // A recording that fails its check is rejected without any replay.
  if (checked.status != 0) {
    store.reject(job->id, worker, checked.status, checked.error);
    return true;
  }
  // A live run replayed in step as it was played has its games already
  // (its replay ends within moments of its last batch).
  std::optional<ReplayResult> in_step =
      config.lockstep ? config.lockstep->take(job->id, std::chrono::seconds(10)) : std::nullopt;
  // A lockstep result is waited for up to 10 s; without one, the recording is replayed in full.
  ReplayResult played =
      in_step ? std::move(*in_step) : replay(config.programs_dir, checked, config.limits);
  if (played.hall_fault) {
    // Not the recording's doing: it waits in the queue for a hall that can.
    std::fprintf(stderr, "kxhall: %s: submission %lld: %s; it is verified again later\n",
                 worker.c_str(), static_cast<long long>(job->id), played.error.c_str());
    // While stopping, the claim is given back with time 0 instead of now plus retry_after (30 s by
    // default).
    store.release(job->id, worker, stop_requested() ? 0 : unix_now() + config.retry_after);
    return true;
  }
  if (played.status != 0) {
    store.reject(job->id, worker, played.status, played.error);
    return true;
  }
  KeptGames kept = run_entries(played.games, checked.assisted, job->live, job->given_name);
  // When complete fails, nothing is awarded, yet the job still counts as handled.
  if (!store.complete(job->id, worker, kept.entries, kept.unlisted, unix_now()))
    return true;
  // Awarded from this replay alone: its hardcore unlocks, and its splits.
  std::string name = kept.entries.empty() ? job->given_name : kept.entries.front().name;
  std::optional<std::vector<Award>> awards = hardcore_awards(played.achievements_log, name);
  std::optional<std::vector<RunSplit>> splits =
      parse_splits_log(played.splits_log, checked.assisted);
  // Both logs must parse before either is saved.
  if (awards && splits)
    store.save_awards(job->id, *awards, *splits);
  else
    std::fprintf(stderr, "kxhall: %s: submission %lld: its replay's achievements do not parse\n",
                 worker.c_str(), static_cast<long long>(job->id));
  return true;
}

void verify_until(Store &store, const WorkerConfig &config, const std::string &worker,
                  const std::atomic<bool> &stop) {
  // The caller's flag and the process-wide stop signal are both checked before each job.
  while (!stop && !stop_requested()) {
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
