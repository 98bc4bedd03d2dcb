/*
 * Keeps one slot per submission in a map guarded by one mutex. expect adds an empty slot, give
 * fills it, and drop removes it; each of these wakes every waiter. take blocks on the condition
 * variable until the slot is filled or gone, or until the wait runs out. It then removes the slot,
 * so a result is taken at most once.
 */
#include "hall/lockstep_results.h"

namespace hall {

void LockstepResults::expect(int64_t submission) {
  std::lock_guard lock(mutex_);
  results_.emplace(submission, std::nullopt);
}

void LockstepResults::give(int64_t submission, ReplayResult played) {
  {
    std::lock_guard lock(mutex_);
    auto it = results_.find(submission);
    // A give for a submission that was never expected, or was already dropped or taken, is
    // ignored.
    if (it == results_.end())
      return;
    it->second = std::move(played);
  }
  given_.notify_all();
}

void LockstepResults::drop(int64_t submission) {
  {
    std::lock_guard lock(mutex_);
    results_.erase(submission);
  }
  given_.notify_all();
}

std::optional<ReplayResult> LockstepResults::take(int64_t submission,
                                                  std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  auto ready = [&] {
    auto it = results_.find(submission);
    return it == results_.end() || it->second.has_value();
  };
  // After a timeout the slot may still be empty; it is erased all the same, so a later give finds
  // nothing and is ignored.
  given_.wait_for(lock, wait, ready);
  auto it = results_.find(submission);
  if (it == results_.end())
    return std::nullopt;
  // Taken once, or given up on: the whole replay decides.
  std::optional<ReplayResult> played = std::move(it->second);
  results_.erase(it);
  return played;
}

} // namespace hall
