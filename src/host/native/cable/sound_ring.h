// The queue of FM frames between the program that makes them and the
// sound device that takes them: one producer, one consumer, every frame
// exactly once. It may lie in memory shared by two processes (the machine's
// and the window's), so its waits are futexes on words of its own, not a
// mutex of one process.
#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct SoundRing {
  static constexpr size_t kFrames = 1 << 14;   // 330 ms: a tick and the lead fit many times
  static constexpr size_t kMaxTakes = 1 << 17; // about 20 minutes of takes, when recording

  // A stream of its own: nothing pushed, nothing taken.
  void reset(bool record_takes);

  // The producer's side. Queues interleaved stereo frames; waits while the
  // queue is full. Gives up (and returns false) when the device has taken
  // nothing for a while.
  bool push(const int16_t *frames, size_t count);
  // Waits until consumed reaches `frame` (true) or until `deadline`
  // (false). The take that reaches it wakes the waiting side directly.
  bool wait_consumed(uint64_t frame, std::chrono::steady_clock::time_point deadline);
  // Latency from queuing to taking: for each (frame, wall time in ns) the
  // time until the device took that frame. One line, or empty without data.
  std::string latency_report(const std::vector<std::pair<uint64_t, int64_t>> &marks) const;

  // The consumer's side: `frames` frames for the device, waiting a while
  // for a program that is late once the stream runs; silence for the rest.
  void take(int16_t *out, size_t frames);
  // Ends the consumer's wait for more; it plays silence from then on.
  void stop_waiting();

  std::atomic<uint64_t> pushed{0}, consumed{0};

private:
  size_t copy_out(int16_t *out, size_t frames);

  std::atomic<uint64_t> wake_frame_{UINT64_MAX};
  std::atomic<uint32_t> pushed_seq_{0}, consumed_seq_{0}; // futex words
  std::atomic<uint32_t> draining_{0}, consumer_waiting_{0}, record_takes_{0};
  std::atomic<uint64_t> take_count_{0};
  // Left uninitialised, as the frames are: in shared memory, pages never
  // written take no memory, and most runs record no takes.
  int16_t frames_[2 * kFrames];
  struct Take {
    uint64_t frame; // the first of the take
    int64_t at_ns;  // wall time
  };
  Take takes_[kMaxTakes]; // when recording
};

int64_t wall_ns();

} // namespace host
