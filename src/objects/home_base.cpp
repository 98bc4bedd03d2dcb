// Not built yet: the kind does nothing.
#include "objects/objects.h"

void init_home_base() {}
void update_home_base() {}
bool landed_on_runway() { return false; }
void init_target_indicator() {}
void point_target_indicator(int16_t) {}
