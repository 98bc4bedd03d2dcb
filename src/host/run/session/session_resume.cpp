// A load taken up midway: a host that keeps snapshots of the machine (its
// whole memory at the start of a halt) resumes one that serves the load
// (snapshot_serves), and the session made for the load goes on from there
// as the same load run from power on would.
#include <algorithm>

#include "host/run/session/session.h"
#include "host/run/states/snapshot_key.h"

namespace host {

std::string Session::halt_snapshot_key(const ScriptTime &moment) const {
  if (!running_)
    return "";
  // The load made here would end this halt where this run ends it.
  std::optional<pc::Time> wake = schedule_.next_wake();
  if (wake && *wake < halt_until_)
    return "";
  // The machine stands where the keys so far put it: the load's session
  // takes the script and the replay up from its own options. A load is
  // kept from its first action done on.
  if (loading_ && (!state_ || schedule_.next() == 0))
    return "";
  return host::snapshot_key(given_so_far(), moment);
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
