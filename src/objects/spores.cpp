// Not built yet: the kind does nothing.
#include "objects/objects.h"

void init_spores() {}
void spawn_spore(int16_t, int16_t) {}
void update_spores() {}
