// DOS services on the host's file system: files of the current directory
// and starting a program in place of the running one.
#pragma once

#include "pc/host.h"

namespace pc::dos {

// Closes every file still open and connects the host that starts programs.
void reset(Host *host);

} // namespace pc::dos
