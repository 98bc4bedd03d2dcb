/*
 * Presses the player's scripted keys as the machine's clock reaches each one's due time, ending a
 * wait early or at a poll.
 */
#include "host/run/session/headless_host.h"

#include <algorithm>

namespace host {

std::optional<pc::Time> HeadlessHost::next_key() const {
  if (loading() || keyboard_taken_ >= player_keys_.size())
    return std::nullopt;
  // A paused replay holds the clock still, so the next key is due at once.
  if (replay() && replay()->paused())
    return pc::now();
  const Action &key = player_keys_[keyboard_taken_];
  return tick_time(key.tick) + key.after.value_or(0);
}

void HeadlessHost::press_next() {
  // Counted first: a key that starts the run again passes the count on.
  const Action &action = player_keys_[keyboard_taken_++];
  if (action.kind == Action::Kind::quit)
    throw pc::PowerOff{0};
  for (const Keystroke &key : action.keys)
    key_pressed(key);
}

pc::Time HeadlessHost::wait_until(pc::Time until) {
  std::optional<pc::Time> due = next_key();
  if (!due || *due > until)
    return until;
  // An overdue key is pressed at the present time.
  pc::Time at = std::max(*due, pc::now());
  press_next();
  return at;
}

void HeadlessHost::on_poll() {
  // Presses every key due by now in turn.
  for (std::optional<pc::Time> due; (due = next_key()) && *due <= pc::now();)
    press_next();
}

} // namespace host
