#include "host/headless_host.h"

#include <cstdio>

namespace host {

void HeadlessHost::frame_ready() {
  Session::frame_ready();
  if (pc::halted_for_key())
    end_when_stuck();
}

void HeadlessHost::waiting_for_key() {
  Session::waiting_for_key();
  end_when_stuck();
}

void HeadlessHost::end_when_stuck() {
  // Captures and quit still ahead are taken at their ticks while the
  // program waits; only a script with nothing left ends the run here.
  if (pc::keys_waiting() > 0 || !script_done())
    return;
  std::fprintf(stderr, "%s: the program waits for a key and the script has none left\n", name_);
  throw pc::PowerOff{3};
}

void HeadlessHost::polled_empty_keyboard() {
  if (!script_done())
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
