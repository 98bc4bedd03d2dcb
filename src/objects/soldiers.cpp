// Not built yet: the kind does nothing.
#include "objects/objects.h"

void init_soldiers() {}
void update_soldiers() {}
