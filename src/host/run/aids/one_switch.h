// One switch: the host offers the keys in turn, each for the pace the
// player set (--scan-ms), and the switch gives the one on offer when it is
// pressed. In play the choices are fire, the four directions and Enter; on a
// text screen Down, Up and Enter. The offer follows the machine's clock, so
// a slowed game scans slower too and a recording holds the keys given.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "host/run/input/keystroke.h"
#include "pc/machine.h"

namespace host {

class OneSwitch {
public:
  explicit OneSwitch(int scan_ms) : scan_ms_(scan_ms) {}
  // Whether `key` is the switch: Space or Enter on the keyboard.
  static bool is_switch(const Keystroke &key);
  // The key on offer at machine time `now`.
  Keystroke offered(pc::Time now, bool play) const;
  // Its name ("fire", "up"...).
  std::string offered_name(pc::Time now, bool play) const;
  // The offer's name when it changed since the last call, for the host to
  // show or say.
  std::optional<std::string> changed(pc::Time now, bool play);

private:
  int index(pc::Time now, bool play) const;
  int scan_ms_;
  int last_ = -1;
  bool last_play_ = false;
};

} // namespace host
