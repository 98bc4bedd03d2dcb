// Not built yet: the kind does nothing.
#include "objects/objects.h"

void init_oil_tankers() {}
void update_oil_tankers() {}
