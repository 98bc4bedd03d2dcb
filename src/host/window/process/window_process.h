// The window's process: it keeps everything SDL (the window, the sound
// device, the controllers) from the first program's start to the end of
// the run, and runs the machine in a child process without SDL, which may
// exec another program, load or rewind while the window stays, like a
// monitor on its cable. The child ends with the window: it dies with its
// parent (PR_SET_PDEATHSIG), and it sees the cable close.
#pragma once
#include <optional>

#include "host/run/config/options.h"

namespace host {

// In a process that is not yet the machine's: starts the machine's process
// and runs the window until it ends, returning the exit status (the
// machine's, or 1 when it ended unexpectedly, saying why in one line on
// standard error and in the title). In the machine's process, now or after
// an exec: nothing, and the caller runs the machine on the link named by
// kWindowLinkVariable.
std::optional<int> run_window_process(const char *program_name, const Options &options);

} // namespace host
