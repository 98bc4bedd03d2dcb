#include "host/run/script/stuck_run.h"

#include <cstdio>

namespace host {

void StuckRun::waits_for_key(bool script_done) {
  // Captures and quit still ahead are taken at their ticks while the
  // program waits; only a script with nothing left ends the run here.
  if (pc::keys_waiting() > 0 || !script_done)
    return;
  std::fprintf(stderr, "%s: the program waits for a key and the script has none left\n", name_);
  throw pc::PowerOff{3};
}

void StuckRun::polled_empty_keyboard(bool script_done) {
  if (!script_done)
    return;
  if (!polling_since_)
    polling_since_ = pc::now();
  if (pc::now() - *polling_since_ < kPollingWithoutKeys)
    return;
  std::fprintf(
      stderr,
      "%s: tick %u: the program has polled for keys for 60 s and the script has none left\n", name_,
      pc::ticks());
  throw pc::PowerOff{3};
}

} // namespace host
