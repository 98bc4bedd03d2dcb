// A load served from a snapshot of the machine: the page has put back the
// module's memory as it stood at the start of a halt, and the running
// session is made again for the load, as the load's fresh start would make
// it, around the machine as it stands.
#pragma once
#include "host/page/web_host.h"

namespace host {

// In place of `session` (whose halt asked to wait until `until`), the
// session of the load the page names (its program's options), taken up at
// this halt. Returns where the halt ends for it.
pc::Time resume_as_load(WebHost &session, pc::Time until);

} // namespace host
