// Not built yet: the kind does nothing.
#include "objects/objects.h"

void init_stars() {}
void update_stars() {}
void init_asteroids() {}
void update_asteroids() {}
void init_saucers() {}
void update_saucers() {}
