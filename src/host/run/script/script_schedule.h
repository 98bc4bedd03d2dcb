// The script's actions against the machine's time. Keystrokes of tick N are
// due just before interrupt N; an action at a fine time (TICK+MICROSECONDS)
// once interrupt TICK has been served and the time has come. Keystrokes and
// a quit at a fine time act where they are due; captures (and a quit at a
// tick) wait for a finished picture.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <optional>
#include <vector>

#include "host/run/config/options.h"
#include "host/run/script/script.h"
#include "pc/machine.h"

namespace host {

// Where the host is consulted, which decides what may act there.
enum class Moment { start, tick, idle, poll, picture };

// How a recording names a moment: an interrupt as its tick, anything else
// as the time after the last interrupt served.
ScriptTime moment_time(Moment moment, pc::Time now);

class ScriptSchedule {
public:
  // The script, or its rest where `continuation` takes it up.
  ScriptSchedule(std::vector<Action> actions, const Continuation &continuation);

  // The next action due at `moment`, taken off the script; a capture (or a
  // quit at a tick) it returns also waits for the picture
  // (take_for_picture). Nothing when the next action is not due there.
  const Action *take_due(Moment moment, pc::Time now);
  // An action waiting for the finished picture, oldest first.
  const Action *take_for_picture();
  // The moment the next keystroke or quit is due, when its interrupt has
  // been served; captures on the way wake nothing.
  std::optional<pc::Time> next_wake() const;
  // The first action not yet started.
  size_t next() const { return next_; }
  // More actions after the last: a script that grows as it is played (a
  // live run's lines as they arrive, watched or replayed by the hall).
  void append(std::vector<Action> more) {
    actions_.insert(actions_.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
  }
  // Takes the script up at action `next`, the ones before it done (a load
  // taken up midway).
  void start_at(size_t next) {
    next_ = std::min(next, actions_.size());
    waiting_.clear();
  }
  // The keystrokes and the quit not yet started are left out from here on
  // (a player took over a replay), those of a state being loaded (the
  // actions before `from`) excepted; the captures stay.
  void drop_keys(size_t from = 0) { keys_dropped_from_ = from; }
  // Nothing left to do or to wait for.
  bool done() const { return kept(next_) == actions_.size() && waiting_.empty(); }
  // The moment of the script's last action (0 for none): how long it runs.
  pc::Time end() const {
    return actions_.empty() ? 0
                            : tick_time(actions_.back().tick) + actions_.back().after.value_or(0);
  }
  // The tick of the script's last action (0 for none).
  uint32_t last_tick() const { return actions_.empty() ? 0 : actions_.back().tick; }
  // Where the program started in place of this one takes the script up.
  void continue_in(Continuation &continuation) const;

  // Keystrokes, the end of a state, and a quit at a fine time, act where
  // they are due.
  static bool acts_at_once(const Action &action);

private:
  bool is_due(const Action &action, Moment moment, pc::Time now) const;
  // The first action from `from` on that is not left out.
  size_t kept(size_t from) const;

  std::vector<Action> actions_;
  size_t next_ = 0;                     // first action not yet started
  std::deque<size_t> waiting_;          // captures (and quit) waiting for a finished picture
  size_t keys_dropped_from_ = SIZE_MAX; // keystrokes and quit left out from this action on
};

} // namespace host
