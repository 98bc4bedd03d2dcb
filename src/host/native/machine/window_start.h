// A windowed run's two processes: the first process forks the machine's
// and becomes the window's by exec (kWindowProgram, beside the program),
// which keeps everything SDL (the window, the sound device, the
// controllers) from the first program's start to the end of the run. The
// machine's process links no SDL; it may exec another program, load or
// rewind while the window stays, like a monitor on its cable. It ends with
// the window: it dies with its parent (PR_SET_PDEATHSIG), and it sees the
// cable close.
#pragma once
#include <optional>

#include "host/run/config/options.h"

namespace host {

// The window's program, in the folder of the programs.
constexpr const char *kWindowProgram = "kx-window";

// In a process that is not yet the machine's: starts the machine's process
// and becomes the window's, whose exit status ends the run (the machine's,
// or 1 when it ended unexpectedly); returns 1 only when that cannot be
// done, having said why in one line. In the machine's process, now or after
// an exec: nothing, and the caller runs the machine on the link named by
// kWindowLinkVariable.
std::optional<int> start_window_process(const char *program_name, const Options &options);

} // namespace host
