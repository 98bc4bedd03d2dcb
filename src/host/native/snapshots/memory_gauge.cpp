#include "host/native/snapshots/memory_gauge.h"

#include <chrono>
#include <fstream>
#include <string>

namespace host {

namespace {
// Reading a process's memory walks its page tables: with fifty snapshots
// of the machine about, a measure costs milliseconds. The budget is kept
// as snapshots are added, and a second in play adds 1 to 2 MB: a measure
// each few seconds, when the snapshots changed, keeps it within its margin.
constexpr auto kEvery = std::chrono::seconds(4);
} // namespace

MemoryGauge::MemoryGauge() : thread_([this] { measure(); }) {}

MemoryGauge::~MemoryGauge() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void MemoryGauge::watch(std::vector<pid_t> pids) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pids_ = std::move(pids);
    changed_ = true;
  }
  wake_.notify_all();
}

uint64_t MemoryGauge::pss_of(pid_t pid) {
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

void MemoryGauge::measure() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    // Nothing to measure until the snapshots change (none in a menu given
    // nothing, none without snapshots).
    wake_.wait(lock, [this] { return stopping_ || changed_; });
    if (stopping_)
      break;
    changed_ = false;
    std::vector<pid_t> pids = pids_;
    lock.unlock();
    uint64_t total = 0;
    for (pid_t pid : pids)
      total += pss_of(pid);
    bytes_ = total;
    ++measures_;
    lock.lock();
    wake_.wait_for(lock, kEvery, [this] { return stopping_; });
  }
}

} // namespace host
