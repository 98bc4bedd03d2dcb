// No window, no sound device: the clock jumps from event to event, input
// comes from the script alone.
#pragma once
#include "host/run/session.h"

namespace host {

class HeadlessHost : public Session {
public:
  using Session::Session;

  void frame_ready() override;
  void waiting_for_key() override;
  void polled_empty_keyboard() override { end_when_polling_too_long(); }
};

} // namespace host
