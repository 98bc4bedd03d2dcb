// The host side of a program, all the programs see of the host: parse the
// host options, build the machine the program is for, run the program on it
// in a window or headless (native/machine/native_run.cpp), or in the page
// (page/page_run.cpp).
#pragma once
#include "pc/machine.h"

namespace host {

struct ProgramInfo {
  const char *name;    // "KXEGAHI"
  pc::Adapter adapter; // the machine this build is for
};

// Runs `program` (which returns its exit code, or ends with pc::dos_exit) on
// a fresh machine. Returns the process exit status.
int run(int argc, char **argv, const ProgramInfo &info, int (*program)());

} // namespace host
