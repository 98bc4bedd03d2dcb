// Not built yet: the kind does nothing.
#include "objects/objects.h"

void init_trees() {}
void update_trees() {}
