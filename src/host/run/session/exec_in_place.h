// Exec in place, as DOS does it for a program: the process becomes the
// program at `path`, given the options this run was started with and those
// that continue the run (its timeline, the script's place, the keys left),
// then `more` (a state being loaded on, the run so far).
#pragma once
#include <string>
#include <vector>

#include "host/run/config/options.h"

namespace host {

// Returns only when nothing started, with the reason (an errno).
int exec_in_place(const std::string &path, const std::vector<std::string> &passed_on,
                  const Continuation &continuation, const std::vector<std::string> &more = {});

} // namespace host
