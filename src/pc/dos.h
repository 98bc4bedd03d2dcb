// DOS services on the host's file system: files of the current directory
// and starting a program in place of the running one.
#pragma once

#include "pc/config.h"
#include "pc/host.h"

namespace pc::dos {

// Closes every file still open and connects the host that starts programs.
void reset(Host *host);
// Another host takes this machine on as it is (its files stay open).
void set_host(Host *host);

// What the program has written on this machine so far, whole files by DOS's
// upper-case name, as a run on memory files would hold them: false when a
// file was written in a way that cannot be followed (in place, or cut short
// by a full disk).
bool written_files(MemoryFiles &files);
// Files the program has open now.
int open_files();

} // namespace pc::dos
