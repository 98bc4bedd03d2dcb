// window/sound/: the computer's sound device, fed from the cable's ring.
//
// The computer's sound device, taking its frames from a SoundRing: its own,
// or one shared with the machine's process, which pushes into it.
//
// Threads: the program's thread opens, starts and closes it; SDL's audio
// thread calls back to take frames.
#pragma once
#include <SDL.h>

#include <memory>

#include "host/native/cable/sound_output.h"
#include "host/native/cable/sound_ring.h"

namespace host {

class SoundDevice : public SoundOutput {
public:
  // A ring of its own, or `shared` (which outlives the device).
  explicit SoundDevice(SoundRing *shared = nullptr);
  SoundDevice(const SoundDevice &) = delete;
  SoundDevice &operator=(const SoundDevice &) = delete;
  ~SoundDevice() override { close(); }

  // Opened again: the device stays, its stream starts afresh.
  bool open(int rate, std::string &error, bool record_takes = false) override;
  bool is_open() const override { return device_ != 0; }
  void start() override;
  void pause() override;
  bool playing() const override {
    return device_ && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING;
  }
  void drain(int max_ms) override;
  void close() override;
  // The device stays open and paused, its queue dropped: the next stream
  // starts from its first frame (the machine's process closed its sound).
  void end_stream(bool record_takes = false);

  bool push(const int16_t *frames, size_t count) override { return ring_->push(frames, count); }
  uint64_t pushed() const override { return ring_->pushed.load(std::memory_order_acquire); }
  uint64_t consumed() const override { return ring_->consumed.load(std::memory_order_acquire); }
  bool wait_consumed(uint64_t frame, std::chrono::steady_clock::time_point deadline) override {
    return ring_->wait_consumed(frame, deadline);
  }
  int frames_per_take() const override { return frames_per_take_; }
  std::string
  latency_report(const std::vector<std::pair<uint64_t, int64_t>> &marks) const override {
    return ring_->latency_report(marks);
  }
  static int64_t wall_ns() { return host::wall_ns(); }

private:
  static void SDLCALL take(void *self, Uint8 *stream, int len);

  std::unique_ptr<SoundRing> own_;
  SoundRing *ring_;
  SDL_AudioDeviceID device_ = 0;
  int rate_ = 0;
  int frames_per_take_ = 0;
};

} // namespace host
