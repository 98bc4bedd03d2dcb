// Steering a recording being watched (a --script run in a window or a
// page): pause, a faster or slower clock, jumps of 10 s, and a game key
// that takes over. The hosts pace and show; what the player asked for is
// kept here.
//
// The virtual clock runs at a multiple of the wall clock; the game's logic
// is the same at every speed, only fewer of its pictures are shown. A jump
// forward runs on without pictures to its point; a jump back starts the run
// again from power on (as a load does) and goes on watching from there.
#pragma once
#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "pc/machine.h"

namespace host {

// x1/2, x1, x2, x4, x8, x16.
struct Speed {
  int times = 1;
  int per = 1; // the virtual clock runs times/per as fast as the wall's
  bool operator==(const Speed &) const = default;
};
constexpr Speed kSpeeds[] = {{1, 2}, {1, 1}, {2, 1}, {4, 1}, {8, 1}, {16, 1}};
constexpr int kNormalSpeed = 1;
constexpr int kSpeedCount = static_cast<int>(std::size(kSpeeds));

// How far a jump goes, in game time.
constexpr pc::Time kReplayJump = 10 * pc::kTimePerSecond;

// What the program started next (in place, or by a jump back) takes on.
struct ReplayState {
  int speed = kNormalSpeed; // in kSpeeds
  bool paused = false;
  bool taken_over = false; // a game key ended the watching
  bool operator==(const ReplayState &) const = default;
};

class ReplayControl {
public:
  // `length`: the recording's end, its last action's time.
  ReplayControl(pc::Time length, ReplayState state) : length_(length), state_(state) {}

  // Still watching: no game key has taken over.
  bool watching() const { return !state_.taken_over; }
  bool paused() const { return watching() && state_.paused; }
  Speed speed() const { return watching() ? kSpeeds[state_.speed] : Speed{}; }
  // No sound: a clock not at x1, or a jump on its way.
  bool muted() const { return speed() != Speed{} || skipping_to(); }
  const ReplayState &state() const { return state_; }
  pc::Time length() const { return length_; }

  void toggle_pause() { state_.paused = !state_.paused; }
  void faster() { state_.speed = std::min(state_.speed + 1, kSpeedCount - 1); }
  void slower() { state_.speed = std::max(state_.speed - 1, 0); }
  // Where a jump back from `now` lands: 10 s earlier, the start at most.
  pc::Time back_target(pc::Time now) const { return now > kReplayJump ? now - kReplayJump : 0; }
  // Runs on to 10 s later, the recording's end at most.
  void forward(pc::Time now);
  // A live run's end moves as its lines arrive.
  void set_length(pc::Time length) { length_ = length; }
  // Runs on without pictures to `to` (a live run's watcher catching up).
  void skip_to(pc::Time now, pc::Time to) {
    if (to > now)
      skip_to_ = to;
  }
  // The point a jump forward runs to, while it does.
  std::optional<pc::Time> skipping_to() const { return skip_to_; }
  // The run has reached `now`: true when a jump forward ended here.
  bool arrived(pc::Time now);
  // A game key: the watching ends, the clock goes back to x1 and on.
  void take_over();

  // "replay 01:23 / 05:40 x4", and " paused".
  std::string line(pc::Time now) const;

private:
  pc::Time length_;
  ReplayState state_;
  std::optional<pc::Time> skip_to_;
};

// "x4", "x1/2".
std::string speed_name(Speed speed);
// "01:23", "1:02:03" from an hour on.
std::string clock_time(pc::Time time);

} // namespace host
