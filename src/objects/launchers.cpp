// Not built yet: the kind does nothing.
#include "objects/objects.h"

void init_launchers() {}
void update_launchers() {}
