// window/process/: the window's process, kx-window. Its loop (window_process.h,
// main.cpp), the machine's messages on their way to it (link_reader.h,
// link_inbox.h), and the time a load takes as the player sees it
// (load_timer.h).
//
// The window's process (kx-window, which the first process of a windowed
// run becomes by exec once it has forked the machine's): it keeps
// everything SDL (the window, the sound device, the controllers) from the
// first program's start to the end of the run, shows what the machine
// sends down the cable and sends it the player's keys and the window's
// events; it keeps the machine's snapshots, which loads go on from
// (docs/one-window.md).
#pragma once
#include <sys/types.h>

#include "host/native/cable/window_link.h"
#include "host/run/config/options.h"

namespace host {

// Runs the window until the machine's process `machine` ends (the window
// reaps it, and every snapshot), returning the exit status: the machine's,
// or 1 when it ended unexpectedly, saying why in one line on standard error
// and in the title.
int run_window(const char *program_name, const WindowLink &link, pid_t machine,
               const Options &options);

} // namespace host
