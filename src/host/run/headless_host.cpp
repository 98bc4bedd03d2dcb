/*
 * After Session's own handling, calls end_when_stuck whenever the machine is found waiting for a
 * key.
 */
#include "host/run/headless_host.h"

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

} // namespace host
