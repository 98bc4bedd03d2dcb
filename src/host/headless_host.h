// No window, no sound device: the clock jumps from event to event, input
// comes from the script alone.
#pragma once
#include "host/session.h"

namespace host {

class HeadlessHost : public Session {
public:
  using Session::Session;

  void frame_ready() override;
  void waiting_for_key() override;

private:
  // The program waits for a key that can never come: end the run.
  void end_when_stuck();
};

} // namespace host
