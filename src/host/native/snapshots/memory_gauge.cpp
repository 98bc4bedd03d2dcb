#include "host/native/snapshots/memory_gauge.h"

#include <chrono>
#include <fstream>
#include <string>

namespace host {

namespace {
constexpr auto kEvery = std::chrono::seconds(2);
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
  std::lock_guard<std::mutex> lock(mutex_);
  pids_ = std::move(pids);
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
    wake_.wait_for(lock, kEvery, [this] { return stopping_; });
    if (stopping_)
      break;
    std::vector<pid_t> pids = pids_;
    lock.unlock();
    uint64_t total = 0;
    for (pid_t pid : pids)
      total += pss_of(pid);
    bytes_ = total;
    ++measures_;
    lock.lock();
  }
}

} // namespace host
