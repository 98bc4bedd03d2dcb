// The computer's sound device, fed with the FM output in the order it was
// made, every frame exactly once. The device takes frames at its own pace;
// the window paces the machine by what the device has taken (consumed()),
// so a device whose clock drifts never makes the stream skip or repeat.
//
// Threads: push(), wait_consumed() and close() come from the program's
// thread; SDL's audio thread calls back to take frames. The queue between
// them is a ring of one producer and one consumer.
#pragma once
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace host {

class SoundDevice {
public:
  SoundDevice() = default;
  SoundDevice(const SoundDevice &) = delete;
  SoundDevice &operator=(const SoundDevice &) = delete;
  ~SoundDevice() { close(); }

  // Opens the default device for 16-bit stereo frames at `rate`, paused.
  // Returns false with SDL's reason in `error`. `record_takes` keeps the
  // moment of every take for latency_report().
  bool open(int rate, std::string &error, bool record_takes = false);
  bool is_open() const { return device_ != 0; }
  void start(); // the device begins to take frames
  // The device stops taking frames (its queue stays as it is) and goes on.
  void pause();
  bool playing() const { return device_ && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING; }
  // After a drain: the device gets the rest, then closes. Without one the
  // frames still queued are dropped.
  void drain(int max_ms);
  void close();

  // Queues interleaved stereo frames; waits while the queue is full. Gives
  // up (and returns false) when the device has taken nothing for a while.
  bool push(const int16_t *frames, size_t count);
  uint64_t pushed() const { return pushed_.load(std::memory_order_acquire); }
  uint64_t consumed() const { return consumed_.load(std::memory_order_acquire); }
  // Waits until consumed() reaches `frame` (true) or until `deadline`
  // (false). The take that reaches it wakes the waiting thread directly.
  bool wait_consumed(uint64_t frame, std::chrono::steady_clock::time_point deadline);
  // Frames the device takes at a time.
  int frames_per_take() const { return frames_per_take_; }

  // Latency from queuing to taking: for each (frame, wall time in ns) the
  // time until the device took that frame. One line, or empty without data.
  std::string latency_report(const std::vector<std::pair<uint64_t, int64_t>> &marks) const;
  static int64_t wall_ns();

private:
  static void SDLCALL take(void *self, Uint8 *stream, int len);
  void take(int16_t *out, size_t frames);
  size_t copy_out(int16_t *out, size_t frames);
  void wake_if_waited_for(uint64_t consumed);

  SDL_AudioDeviceID device_ = 0;
  int rate_ = 0;
  int frames_per_take_ = 0;
  std::vector<int16_t> ring_; // interleaved frames, a power of two of them
  size_t ring_frames_ = 0;
  std::atomic<uint64_t> pushed_{0}, consumed_{0};
  std::atomic<uint64_t> wake_frame_{UINT64_MAX};
  std::atomic<bool> draining_{false}, consumer_waiting_{false};
  std::mutex mutex_;
  std::condition_variable more_;  // the device waits for the program
  std::condition_variable taken_; // the program waits for the device

  // (first frame of the take, wall time in ns) per take, when recording.
  std::vector<std::pair<uint64_t, int64_t>> takes_;
  std::atomic<size_t> take_count_{0};
};

} // namespace host
