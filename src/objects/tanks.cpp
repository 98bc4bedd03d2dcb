// Not built yet: the kind does nothing.
#include "objects/objects.h"

void init_tanks() {}
void update_tanks() {}
void update_tank_shells() {}
void fire_tank_shell(int16_t, int16_t, int16_t) {}
void clear_tank_shells() {}
