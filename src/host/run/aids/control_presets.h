// The binding presets of --controls: one hand puts every game key of play
// under one hand (as binding lines, which the player's own lines may add
// to); one switch turns every key into a choice the host offers in turn
// (one_switch.h).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "host/run/aids/aid_options.h"

namespace host {

// "one-hand-left" and so on; false for a name that is none.
bool controls_of_name(const std::string &name, Controls &controls);

// The preset's binding lines: ("key.Up", "W") and so on.
std::vector<std::pair<std::string, std::string>> preset_bindings(Controls controls);

} // namespace host
