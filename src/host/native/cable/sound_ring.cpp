#include "host/native/cable/sound_ring.h"

#include "host/native/cable/futex.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// A take that finds the queue short waits this long for the program (late
// on a busy computer, or while the display server keeps it waiting) before
// the rest of it is silence. Waiting costs a real device a gap either way;
// the stream itself stays whole.
constexpr auto kLateProgramWait = std::chrono::milliseconds(1000);
// A full queue waits for the device at most this long; then it is given up.
constexpr int64_t kStalledDeviceNs = 2'000'000'000;

} // namespace

int64_t wall_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

void SoundRing::reset(bool record_takes) {
  pushed = consumed = 0;
  wake_frame_ = UINT64_MAX;
  draining_ = consumer_waiting_ = 0;
  take_count_ = 0;
  record_takes_ = record_takes;
}

bool SoundRing::push(const int16_t *frames, size_t count) {
  int64_t stalled_since = 0;
  uint64_t last_consumed = consumed.load();
  while (count > 0) {
    uint64_t head = pushed.load(std::memory_order_relaxed);
    uint64_t taken = consumed.load();
    size_t room = kFrames - static_cast<size_t>(head - taken);
    if (room == 0) {
      int64_t now = wall_ns();
      if (taken != last_consumed || stalled_since == 0) {
        last_consumed = taken;
        stalled_since = now;
      } else if (now - stalled_since > kStalledDeviceNs) {
        return false;
      }
      usleep(1000);
      continue;
    }
    size_t n = std::min(count, room);
    size_t at = static_cast<size_t>(head) & (kFrames - 1);
    size_t first = std::min(n, kFrames - at);
    std::memcpy(&frames_[2 * at], frames, first * 4);
    std::memcpy(&frames_[0], frames + 2 * first, (n - first) * 4);
    pushed.store(head + n); // seq_cst: ordered before the look at consumer_waiting_
    pushed_seq_.fetch_add(1);
    if (consumer_waiting_)
      futex_wake(pushed_seq_);
    frames += 2 * n;
    count -= n;
  }
  return true;
}

bool SoundRing::wait_consumed(uint64_t frame, Clock::time_point deadline) {
  // seq_cst: the take either sees this frame or has already counted past it.
  wake_frame_.store(frame);
  bool reached = false;
  for (;;) {
    uint32_t seen = consumed_seq_.load();
    if ((reached = consumed.load() >= frame) || Clock::now() >= deadline)
      break;
    futex_wait(consumed_seq_, seen, deadline);
  }
  wake_frame_.store(UINT64_MAX);
  return reached;
}

size_t SoundRing::copy_out(int16_t *out, size_t frames) {
  uint64_t tail = consumed.load(std::memory_order_relaxed);
  size_t n = std::min<size_t>(frames, static_cast<size_t>(pushed.load() - tail));
  if (n == 0)
    return 0;
  size_t at = static_cast<size_t>(tail) & (kFrames - 1);
  size_t first = std::min(n, kFrames - at);
  std::memcpy(out, &frames_[2 * at], first * 4);
  std::memcpy(out + 2 * first, &frames_[0], (n - first) * 4);
  if (record_takes_) {
    uint64_t index = take_count_.load(std::memory_order_relaxed);
    if (index < kMaxTakes) {
      takes_[index] = {tail, wall_ns()};
      take_count_.store(index + 1, std::memory_order_release);
    }
  }
  consumed.store(tail + n);
  if (tail + n >= wake_frame_.load()) {
    consumed_seq_.fetch_add(1);
    futex_wake(consumed_seq_);
  }
  return n;
}

void SoundRing::take(int16_t *out, size_t frames) {
  size_t done = copy_out(out, frames);
  // Before the first frame the device plays silence; once the stream runs,
  // a short queue waits for the program instead of slipping silence in.
  auto give_up = Clock::now() + kLateProgramWait;
  while (done < frames && pushed.load() > 0 && !draining_) {
    consumer_waiting_ = 1;
    uint32_t seen = pushed_seq_.load();
    bool more = pushed.load() > consumed.load() || draining_;
    if (!more) {
      futex_wait(pushed_seq_, seen, give_up);
      more = pushed.load() > consumed.load() || draining_;
    }
    consumer_waiting_ = 0;
    if (!more && Clock::now() >= give_up)
      break;
    done += copy_out(out + 2 * done, frames - done);
  }
  std::fill(out + 2 * done, out + 2 * frames, int16_t{0});
}

void SoundRing::stop_waiting() {
  draining_ = 1;
  pushed_seq_.fetch_add(1);
  futex_wake(pushed_seq_);
}

std::string
SoundRing::latency_report(const std::vector<std::pair<uint64_t, int64_t>> &marks) const {
  size_t takes = std::min<size_t>(take_count_.load(std::memory_order_acquire), kMaxTakes);
  const auto *first = takes_, *last = takes_ + takes;
  std::vector<double> latencies;
  for (const auto &[frame, written] : marks) {
    // The take that began at or before the frame; the next began after it.
    const auto *next = std::upper_bound(
        first, last, frame, [](uint64_t f, const Take &take) { return f < take.frame; });
    if (next == first || next == last)
      continue; // before the first take, or in the last one still running
    latencies.push_back(double(std::prev(next)->at_ns - written) / 1e6);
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
