// Keys as the scripts name them.
#pragma once
#include <optional>
#include <string>

#include "host/run/input/keystroke.h"

namespace host {

// A printable ASCII character as typed on a US keyboard ('P' is Shift+p).
std::optional<Keystroke> keystroke_for_character(char c);

// A script key name: Up, Down, ..., F1..F10, one printable character, a
// named key with Shift held (Shift+F3), or a key word in hex (0x4D00).
std::optional<Keystroke> keystroke_for_name(const std::string &name);

} // namespace host
