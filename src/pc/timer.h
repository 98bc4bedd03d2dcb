// Channel 0 of the 8254 timer as the BIOS programs it (mode 3, reload 65536,
// LSB then MSB), the tick grid of interrupt 8 it drives, and the BIOS's own
// handler of that interrupt.
#pragma once
#include <cstdint>

#include "pc/clock.h"

namespace pc::timer {

void reset(Time start_time);

// The count as the counter holds it at time `t` (0 stands for 65536).
uint16_t count_at(Time t);

// Port 0x40 (channel 0 data) and port 0x43 (control word).
uint8_t read_data(Time now);
void write_control(uint8_t value, Time now);

// Interrupt 8 is raised at every multiple of kTickPeriod. The interrupt
// controller holds one request: boundaries passed while it was pending are
// not counted twice.
bool tick_pending(Time now);
void take_tick(Time now);
Time next_tick_time(Time now);

// The BIOS handler of interrupt 8: counts the tick in the data area and
// acknowledges the interrupt.
void bios_tick_handler();

} // namespace pc::timer
