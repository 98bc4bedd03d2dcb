// The memory a set of processes takes together (proportional set size:
// pages they share counted once), measured on a thread of its own, since
// reading it costs a moment for each process: once after the set changes,
// a few seconds apart at most.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

class MemoryGauge {
public:
  MemoryGauge();
  ~MemoryGauge();
  MemoryGauge(const MemoryGauge &) = delete;
  MemoryGauge &operator=(const MemoryGauge &) = delete;

  // The processes to measure from now on.
  void watch(std::vector<pid_t> pids);
  // Their memory at the last measure, in bytes (0 until one is done), and
  // how many measures there have been.
  uint64_t bytes() const { return bytes_.load(); }
  uint64_t measures() const { return measures_.load(); }

  // One process's proportional set size now, in bytes (0 when it is gone).
  static uint64_t pss_of(pid_t pid);

private:
  void measure();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<pid_t> pids_;
  bool stopping_ = false;
  bool changed_ = false; // the set changed since the last measure
  std::atomic<uint64_t> bytes_{0}, measures_{0};
  std::thread thread_;
};

} // namespace host
