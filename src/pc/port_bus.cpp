/*
 * Fills the bus's per-port tables; a null handler becomes the no-card default, so in() and out()
 * never call null.
 */
#include "pc/port_bus.h"

namespace pc {

void PortBus::attach(uint16_t port, PortIn in, PortOut out) {
  if (port < kPorts) {
    in_[port] = in ? in : nobody_in;
    out_[port] = out ? out : nobody_out;
  }
}

void PortBus::attach(uint16_t first, uint16_t last, PortIn in, PortOut out) {
  // The uint32_t counter lets last = 0xFFFF end the loop instead of wrapping.
  for (uint32_t port = first; port <= last; ++port)
    attach(static_cast<uint16_t>(port), in, out);
}

} // namespace pc
