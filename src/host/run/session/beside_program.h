// The host's helper programs (the window's process, the video writer) lie
// beside the program's own file, wherever it was started from: the build's
// dos/ folder, or the installed programs' folder behind a game folder's
// links.
#pragma once
#include <string>

namespace host {

// The path of `name` in the folder of the running program's file; empty
// when that folder cannot be told.
std::string beside_program(const char *name);

} // namespace host
