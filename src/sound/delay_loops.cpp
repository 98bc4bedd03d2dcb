// A busy wait counted in loops of 260 iterations; its real length depends on
// the processor, no timer is used.
#include "pc/pc.h"
#include "sound/effects.h"

void delay_loops(uint16_t n) {
  pc::delay_iterations(static_cast<uint32_t>(n) * 260);
}
