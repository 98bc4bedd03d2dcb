// Not built yet: the kind does nothing.
#include "objects/objects.h"

void init_bombers() {}
void update_bombers() {}
