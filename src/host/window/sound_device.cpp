#include "host/window/sound_device.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace host {

namespace {

// A take that finds the queue short waits this long for the program (late
// on a busy computer, or while the display server keeps it waiting) before
// the rest of it is silence. Waiting costs a real device a gap either way;
// the stream itself stays whole.
constexpr auto kLateProgramWait = std::chrono::milliseconds(1000);
// A full queue waits for the device at most this long; then it is given up.
constexpr int64_t kStalledDeviceNs = 2'000'000'000;
constexpr size_t kRingFrames = 1 << 14; // 330 ms: a tick and the lead fit many times
constexpr size_t kMaxTakes = 1 << 17;   // about 20 minutes of takes, when recording

} // namespace

int64_t SoundDevice::wall_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool SoundDevice::open(int rate, std::string &error, bool record_takes) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024; // 21 ms a take: the bound of the latency, half the wake-ups of 512
  want.callback = &SoundDevice::take;
  want.userdata = this;
  ring_.assign(2 * kRingFrames, 0);
  ring_frames_ = kRingFrames;
  // A device opened again (an exec that failed) starts a stream of its own.
  pushed_ = consumed_ = 0;
  wake_frame_ = UINT64_MAX;
  draining_ = consumer_waiting_ = false;
  take_count_ = 0;
  if (record_takes)
    takes_.resize(kMaxTakes);
  // SDL converts to whatever the device takes; the callback sees `want`.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    error = SDL_GetError();
    return false;
  }
  rate_ = rate;
  frames_per_take_ = have.samples;
  return true;
}

void SoundDevice::start() {
  if (device_)
    SDL_PauseAudioDevice(device_, 0);
}

void SoundDevice::pause() {
  if (device_)
    SDL_PauseAudioDevice(device_, 1);
}

void SoundDevice::drain(int max_ms) {
  if (!device_)
    return;
  int64_t give_up = wall_ns() + int64_t(max_ms) * 1'000'000;
  while (consumed() < pushed() && wall_ns() < give_up)
    SDL_Delay(2);
  draining_ = true;
  {
    std::lock_guard lock(mutex_);
    more_.notify_one();
  }
  // The last take travels on to the device before it closes.
  SDL_Delay(static_cast<Uint32>(2 * frames_per_take_ * 1000 / rate_ + 1));
}

void SoundDevice::close() {
  if (!device_)
    return;
  draining_ = true;
  {
    std::lock_guard lock(mutex_);
    more_.notify_one();
  }
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

bool SoundDevice::push(const int16_t *frames, size_t count) {
  int64_t stalled_since = 0;
  uint64_t last_consumed = consumed();
  while (count > 0) {
    uint64_t head = pushed_.load(std::memory_order_relaxed);
    uint64_t taken = consumed();
    size_t room = ring_frames_ - static_cast<size_t>(head - taken);
    if (room == 0) {
      int64_t now = wall_ns();
      if (taken != last_consumed || stalled_since == 0) {
        last_consumed = taken;
        stalled_since = now;
      } else if (now - stalled_since > kStalledDeviceNs) {
        return false;
      }
      SDL_Delay(1);
      continue;
    }
    size_t n = std::min(count, room);
    size_t at = static_cast<size_t>(head) & (ring_frames_ - 1);
    size_t first = std::min(n, ring_frames_ - at);
    std::memcpy(&ring_[2 * at], frames, first * 4);
    std::memcpy(&ring_[0], frames + 2 * first, (n - first) * 4);
    pushed_.store(head + n); // seq_cst: ordered before the look at consumer_waiting_
    if (consumer_waiting_) {
      std::lock_guard lock(mutex_);
      more_.notify_one();
    }
    frames += 2 * n;
    count -= n;
  }
  return true;
}

bool SoundDevice::wait_consumed(uint64_t frame, std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // seq_cst: the take either sees this frame or has already counted past it.
  wake_frame_.store(frame);
  bool reached = taken_.wait_until(lock, deadline, [&] { return consumed() >= frame; });
  wake_frame_.store(UINT64_MAX);
  return reached;
}

void SoundDevice::wake_if_waited_for(uint64_t consumed) {
  if (consumed >= wake_frame_.load()) {
    std::lock_guard lock(mutex_);
    taken_.notify_one();
  }
}

size_t SoundDevice::copy_out(int16_t *out, size_t frames) {
  uint64_t tail = consumed_.load(std::memory_order_relaxed);
  size_t n = std::min<size_t>(frames, static_cast<size_t>(pushed() - tail));
  if (n == 0)
    return 0;
  size_t at = static_cast<size_t>(tail) & (ring_frames_ - 1);
  size_t first = std::min(n, ring_frames_ - at);
  std::memcpy(out, &ring_[2 * at], first * 4);
  std::memcpy(out + 2 * first, &ring_[0], (n - first) * 4);
  if (!takes_.empty()) {
    size_t index = take_count_.load(std::memory_order_relaxed);
    if (index < takes_.size()) {
      takes_[index] = {tail, wall_ns()};
      take_count_.store(index + 1, std::memory_order_release);
    }
  }
  consumed_.store(tail + n);
  wake_if_waited_for(tail + n);
  return n;
}

void SDLCALL SoundDevice::take(void *self, Uint8 *stream, int len) {
  static_cast<SoundDevice *>(self)->take(reinterpret_cast<int16_t *>(stream),
                                         static_cast<size_t>(len) / 4);
}

void SoundDevice::take(int16_t *out, size_t frames) {
  size_t done = copy_out(out, frames);
  // Before the first frame the device plays silence; once the stream runs,
  // a short queue waits for the program instead of slipping silence in.
  auto give_up = std::chrono::steady_clock::now() + kLateProgramWait;
  while (done < frames && pushed() > 0 && !draining_) {
    std::unique_lock lock(mutex_);
    consumer_waiting_ = true;
    bool more = more_.wait_until(lock, give_up,
                                 [this] { return pushed() > consumed() || draining_.load(); });
    consumer_waiting_ = false;
    lock.unlock();
    if (!more)
      break;
    done += copy_out(out + 2 * done, frames - done);
  }
  std::fill(out + 2 * done, out + 2 * frames, int16_t{0});
}

std::string
SoundDevice::latency_report(const std::vector<std::pair<uint64_t, int64_t>> &marks) const {
  size_t takes = std::min(take_count_.load(std::memory_order_acquire), takes_.size());
  auto first = takes_.begin(), last = takes_.begin() + static_cast<std::ptrdiff_t>(takes);
  std::vector<double> latencies;
  for (const auto &[frame, written] : marks) {
    // The take that began at or before the frame; the next began after it.
    auto next = std::upper_bound(first, last, std::make_pair(frame, INT64_MAX));
    if (next == first || next == last)
      continue; // before the first take, or in the last one still running
    latencies.push_back(double(std::prev(next)->second - written) / 1e6);
  }
  if (latencies.empty())
    return {};
  std::sort(latencies.begin(), latencies.end());
  double sum = 0;
  for (double ms : latencies)
    sum += ms;
  char line[200];
  std::snprintf(line, sizeof line,
                "sound latency from FM register write to the device over %zu writes: mean %.1f "
                "ms, 99%% within %.1f ms, max %.1f ms",
                latencies.size(), sum / double(latencies.size()),
                latencies[latencies.size() * 99 / 100], latencies.back());
  return line;
}

} // namespace host
