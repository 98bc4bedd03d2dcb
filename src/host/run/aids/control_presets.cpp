#include "host/run/aids/control_presets.h"

namespace host {

bool controls_of_name(const std::string &name, Controls &controls) {
  if (name == "keyboard")
    controls = Controls::keyboard;
  else if (name == "one-hand-left")
    controls = Controls::one_hand_left;
  else if (name == "one-hand-right")
    controls = Controls::one_hand_right;
  else if (name == "one-switch")
    controls = Controls::one_switch;
  else
    return false;
  return true;
}

std::vector<std::pair<std::string, std::string>> preset_bindings(Controls controls) {
  switch (controls) {
  case Controls::one_hand_left:
    // W A S D steer, Q and E race, Space fires while held (the hand steers
    // meanwhile), F continues, R pauses; Esc stays where it is, under the
    // same hand.
    return {{"key.Up", "W"},    {"key.Down", "S"}, {"key.Left", "A"},
            {"key.Right", "D"}, {"key.Home", "Q"}, {"key.PgUp", "E"},
            {"key.Enter", "F"}, {"key.P", "R"},    {"key.Space", "hold Space"}};
  case Controls::one_hand_right:
    // The arrows, Home, PgUp, Enter and P are there already: fire on Right
    // Ctrl while it is held, leave on Backspace.
    return {{"key.Space", "hold Right Ctrl"}, {"key.Esc", "Backspace"}};
  case Controls::keyboard:
  case Controls::one_switch:
    break;
  }
  return {};
}

} // namespace host
