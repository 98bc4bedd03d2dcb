/*
 * Keeps the timing of replay controls. forward and arrived set and clear a pending jump target,
 * take_over goes back to normal speed and drops any jump, and line builds the status text with
 * clock_time and speed_name.
 */
#include "host/run/script/replay_control.h"

#include <algorithm>
#include <cstdio>

namespace host {

void ReplayControl::forward(pc::Time now) {
  // The target is 10 s ahead, capped at the end: at now 5 s with length 8 s, to is 8 s. When now
  // is already past length, max(length_, now) makes to equal now, so no jump is set.
  pc::Time to = std::min(now + kReplayJump, std::max(length_, now));
  if (to > now)
    skip_to_ = to;
}

bool ReplayControl::arrived(pc::Time now) {
  if (!skip_to_ || now < *skip_to_)
    return false;
  skip_to_.reset();
  return true;
}

void ReplayControl::take_over() {
  state_ = ReplayState{kNormalSpeed, false, true};
  skip_to_.reset();
}

std::string ReplayControl::line(pc::Time now) const {
  std::string text = "replay " + clock_time(std::min(now, length_)) + " / " + clock_time(length_) +
                     " " + speed_name(speed());
  if (paused())
    text += " paused";
  return text;
}

std::string speed_name(Speed speed) {
  char name[24];
  if (speed.per == 1)
    std::snprintf(name, sizeof name, "x%d", speed.times);
  else
    std::snprintf(name, sizeof name, "x%d/%d", speed.times, speed.per);
  return name;
}

std::string clock_time(pc::Time time) {
  uint64_t seconds = time / pc::kTimePerSecond;
  char text[32];
  if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60),
                  static_cast<unsigned long long>(seconds % 60));
  else
    std::snprintf(text, sizeof text, "%02llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
  return text;
}

} // namespace host
