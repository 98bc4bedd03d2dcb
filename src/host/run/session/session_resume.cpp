// A load taken up midway: a host that keeps snapshots of the machine (its
// whole memory at the start of a halt) resumes one whose run so far is the
// start of the state being loaded, and the session made for the load goes
// on from there as the same load run from power on would.
#include <algorithm>

#include "host/run/session/session.h"

namespace host {

std::string Session::snapshot_text() const {
  if (!running_)
    return "";
  // The load made here would end this halt where this run ends it.
  std::optional<pc::Time> wake = schedule_.next_wake();
  if (wake && *wake < halt_until_)
    return "";
  // The machine stands where the keys so far put it: the load's session
  // takes the script and the replay up from its own options.
  if (!loading_)
    return recorder_.text();
  // Loading: the state's lines up to its last action done.
  size_t done = schedule_.next();
  if (done == 0 || !state_ || done > state_->actions.size())
    return "";
  int lines = state_->actions[done - 1].line;
  size_t end = 0;
  for (int line = 0; line < lines; ++line) {
    end = state_->text.find('\n', end);
    if (end == std::string::npos)
      return "";
    ++end;
  }
  return state_->text.substr(0, end);
}

pc::Time Session::resume_load(size_t lines, pc::Time until) {
  running_ = true;
  halt_until_ = until;
  // What start() did at power on, and what the load's machine was powered
  // on with: no synthesis until the load ends.
  take_up_files();
  pc::fm_stop_output();
  size_t done = 0;
  if (state_)
    while (done < state_->actions.size() && state_->actions[done].line <= static_cast<int>(lines))
      ++done;
  schedule_.start_at(done);
  waiting_ = true;
  pc::Time begin = pc::now(), limit = halt_until_;
  if (std::optional<pc::Time> wake = schedule_.next_wake())
    limit = std::clamp(*wake, begin + 1, halt_until_);
  return limit;
}

} // namespace host
