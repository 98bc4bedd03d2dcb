// Not built yet: the kind does nothing.
#include "objects/objects.h"

void init_enemy_jets() {}
void init_enemy_jets_bonus() {}
void update_enemy_jets() {}
