// Not built yet: the kind does nothing.
#include "objects/objects.h"

void init_head_of_doom() {}
void update_head_of_doom() {}
