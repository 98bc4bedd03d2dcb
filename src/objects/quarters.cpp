// Not built yet: the kind does nothing.
#include "objects/objects.h"

void init_quarters() {}
void update_quarters() {}
