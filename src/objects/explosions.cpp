// Not built yet: the kind does nothing.
#include "objects/objects.h"

void spawn_ground_blast(int16_t)  {}
void update_ground_blasts() {}
void clear_ground_blasts() {}
void spawn_debris(int16_t, int16_t) {}
void update_debris() {}
void clear_debris() {}
