// A token bucket for each client address: `rate` requests a second on
// average, `burst` at once. A client over it waits for its next token; one
// that would wait longer than a second is told to come back later.
#pragma once
#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace hall {

class RateLimit {
public:
  using Clock = std::chrono::steady_clock;
  RateLimit(double rate, double burst) : rate_(rate), burst_(burst) {}

  // How long the client must wait before its request is served (zero: at
  // once); the token is taken. Negative when it should not wait at all:
  // the request is refused and takes nothing.
  std::chrono::duration<double> take(const std::string &address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (buckets_.size() > 100000)
      buckets_.clear(); // a flood of addresses: start afresh rather than grow
    auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, now});
    Bucket &b = it->second;
    if (!fresh) {
      double refill = std::chrono::duration<double>(now - b.at).count() * rate_;
      b.tokens = std::min(burst_, b.tokens + refill);
      b.at = now;
    }
    double wait = (1 - b.tokens) / rate_;
    if (b.tokens >= 1)
      wait = 0;
    if (wait > 1)
      return std::chrono::duration<double>(-1);
    b.tokens -= 1;
    return std::chrono::duration<double>(wait);
  }

private:
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  double rate_, burst_;
  std::mutex mutex_;
  std::map<std::string, Bucket> buckets_;
};

} // namespace hall
