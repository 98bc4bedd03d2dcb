/*
 * Works out which key a one-switch player is offered from machine time alone: index cuts the time
 * into periods of scan_ms and cycles through the play or text list, and changed remembers the last
 * index and mode so each new offer is reported once.
 */
#include "host/run/aids/one_switch.h"

namespace host {

namespace {

struct Choice {
  const char *name;
  uint16_t scan;
};

constexpr Choice kPlay[] = {{"fire", 0x39},   {"up", 0xE048},    {"down", 0xE050},
                            {"left", 0xE04B}, {"right", 0xE04D}, {"enter", 0x1C}};
constexpr Choice kText[] = {{"down", 0xE050}, {"up", 0xE048}, {"enter", 0x1C}};

} // namespace

bool OneSwitch::is_switch(const Keystroke &key) {
  return !key.raw && (key.scan == 0x39 || key.scan == 0x1C);
}

int OneSwitch::index(pc::Time now, bool play) const {
  // Example: scan_ms 1000 in play at 7.5 seconds is period 7, and 7 % 6 = 1, "up".
  pc::Time period = static_cast<pc::Time>(scan_ms_) * pc::kTimePerSecond / 1000;
  size_t count = play ? std::size(kPlay) : std::size(kText);
  return static_cast<int>(now / period % count);
}

Keystroke OneSwitch::offered(pc::Time now, bool play) const {
  Keystroke key;
  key.scan = (play ? kPlay : kText)[index(now, play)].scan;
  return key;
}

std::string OneSwitch::offered_name(pc::Time now, bool play) const {
  return (play ? kPlay : kText)[index(now, play)].name;
}

std::optional<std::string> OneSwitch::changed(pc::Time now, bool play) {
  int at = index(now, play);
  if (at == last_ && play == last_play_)
    return std::nullopt;
  last_ = at;
  last_play_ = play;
  return offered_name(now, play);
}

} // namespace host
