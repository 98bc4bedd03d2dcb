// How a run whose input is the script alone ends once the script has
// nothing left, rather than wait for keys that never come: with exit status
// 3 and a message, when the program waits for a key, or when it has polled
// the keyboard for a minute of machine time.
#pragma once
#include <optional>

#include "pc/machine.h"

namespace host {

class StuckRun {
public:
  explicit StuckRun(const char *program_name) : name_(program_name) {}

  // The program waits for a key (a halt for one, or a blocking read).
  void waits_for_key(bool script_done);
  // The program asked for a key and none waited.
  void polled_empty_keyboard(bool script_done);

  static constexpr pc::Time kPollingWithoutKeys = 60 * pc::kTimePerSecond;

private:
  const char *name_;
  std::optional<pc::Time> polling_since_; // first empty poll once the script was done
};

} // namespace host
