// Which build of the game and the virtual PC this is: a recording names it,
// and a replay under another build says so (its run may differ where the
// game changed).
#pragma once

namespace host {

const char *build_identity();

} // namespace host
