// Not built yet: the kind does nothing.
#include "objects/objects.h"

void init_flak_guns() {}
void update_flak_guns() {}
