// The sound as the window's host sees it: a device fed with the FM output
// in the order it was made, every frame exactly once, which takes frames at
// its own pace; the host paces the machine by what it has taken
// (consumed()), so a device whose clock drifts never makes the stream skip
// or repeat. The device itself (SoundDevice) or, from the machine's
// process, the window's device at the other end of the link.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host {

class SoundOutput {
public:
  virtual ~SoundOutput() = default;
  // Opens the device for 16-bit stereo frames at `rate`, paused, with a
  // stream of its own. False with the reason in `error`. `record_takes`
  // keeps the moment of every take for latency_report().
  virtual bool open(int rate, std::string &error, bool record_takes = false) = 0;
  virtual bool is_open() const = 0;
  virtual void start() = 0; // the device begins to take frames
  // The device stops taking frames (its queue stays as it is) and goes on.
  virtual void pause() = 0;
  virtual bool playing() const = 0;
  // After a drain: the device gets the rest, then closes. Without one the
  // frames still queued are dropped.
  virtual void drain(int max_ms) = 0;
  virtual void close() = 0;

  // Queues interleaved stereo frames; waits while the queue is full. Gives
  // up (and returns false) when the device has taken nothing for a while.
  virtual bool push(const int16_t *frames, size_t count) = 0;
  virtual uint64_t pushed() const = 0;
  virtual uint64_t consumed() const = 0;
  // Waits until consumed() reaches `frame` (true) or until `deadline`
  // (false). The take that reaches it wakes the waiting thread directly.
  virtual bool wait_consumed(uint64_t frame, std::chrono::steady_clock::time_point deadline) = 0;
  // Frames the device takes at a time.
  virtual int frames_per_take() const = 0;
  // One line of latencies from queuing to taking (SoundRing).
  virtual std::string
  latency_report(const std::vector<std::pair<uint64_t, int64_t>> &marks) const = 0;
};

} // namespace host
