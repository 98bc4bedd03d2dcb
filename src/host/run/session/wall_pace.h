// The machine's time against a wall clock, for a host that paces the
// machine by the wall: one anchor, a moment of the wall and the machine time
// it stands for. When the machine falls behind the wall by more than
// kMaxLag (a slow stretch, a hidden page whose timers the browser slows
// down), the anchor moves up to now instead of the machine racing to catch
// up.
#pragma once
#include <chrono>
#include <cstdint>

#include "pc/machine.h"

namespace host {

inline constexpr std::chrono::milliseconds kMaxLag{100};

template <class Clock> class WallPace {
public:
  using time_point = typename Clock::time_point;

  void anchor(time_point wall, pc::Time time, int times = 1, int per = 1) {
    wall_ = wall;
    time_ = time;
    times_ = static_cast<unsigned>(times);
    per_ = static_cast<unsigned>(per);
  }
  time_point origin() const { return wall_; }

  // When the wall shows machine time `time` (the anchor for earlier times).
  time_point wall_of(pc::Time time) const {
    pc::Time elapsed = time > time_ ? time - time_ : 0;
    auto ns = static_cast<uint64_t>(static_cast<unsigned __int128>(elapsed) * 1000000000u * per_ /
                                    (static_cast<unsigned __int128>(pc::kTimePerSecond) * times_));
    return wall_ +
           std::chrono::duration_cast<typename Clock::duration>(std::chrono::nanoseconds(ns));
  }

  // The machine time the wall shows at `wall`.
  pc::Time time_of(time_point wall) const {
    if (wall <= wall_)
      return time_;
    uint64_t ns = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(wall - wall_).count());
    return time_ + static_cast<pc::Time>(static_cast<unsigned __int128>(ns) * pc::kTimePerSecond *
                                         times_ / (1000000000ull * per_));
  }

  // Anchors at now when the machine, at `time`, is more than kMaxLag behind
  // the wall.
  void keep_reasonable(pc::Time time) {
    time_point now = Clock::now();
    if (now - wall_of(time) > kMaxLag)
      anchor(now, time, static_cast<int>(times_), static_cast<int>(per_));
  }

private:
  time_point wall_{};
  pc::Time time_ = 0;
  unsigned times_ = 1, per_ = 1;
};

} // namespace host
