// The AdLib-compatible FM card at 0x388/0x389: an OPL2 whose sound comes
// from an emulated chip, stepped in sample time as the virtual clock runs,
// and whose status register and timers 1 and 2 are the machine's own.
#pragma once
#include <cstdint>

#include "pc/clock.h"
#include "pc/config.h"
#include "pc/host.h"

namespace pc::fm {

void reset(const MachineConfig &config, Host *host);
void set_host(Host *host);
// Ports 0x388/0x389. False when no card answers there.
bool port_in(uint16_t port, Time now, uint8_t &value);
bool port_out(uint16_t port, uint8_t value, Time now);
// Starts the output at `now` on a card powered on without it.
void start_output(Time now);
// Stops the output: the chip is dropped, the card goes on as before.
void stop_output();
// Renders the output up to `now` and hands it to the host.
void render_to(Time now);

} // namespace pc::fm
