// No window, no sound device: the clock jumps from event to event, input
// comes from the script alone.
#pragma once
#include <optional>

#include "host/session.h"

namespace host {

class HeadlessHost : public Session {
public:
  using Session::Session;

  // A program that only polls the keyboard (a title that moves, play) is
  // given this long after the script's last action before the run ends.
  static constexpr pc::Time kPollingWithoutKeys = 60 * pc::kTimePerSecond;
  void frame_ready() override;
  void waiting_for_key() override;
  void polled_empty_keyboard() override;

private:
  // The program waits for a key that can never come: end the run.
  void end_when_stuck();

  std::optional<pc::Time> polling_since_; // first empty poll once the script was done
};

} // namespace host
