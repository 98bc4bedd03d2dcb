// The MPU-401 MIDI interface at 0x330 (data) / 0x331 (status, command).
// Absent unless asked for: then nothing answers and every wait for it
// times out. The emulated one acknowledges commands and takes UART data.
#pragma once
#include <cstdint>

#include "pc/host.h"

namespace pc::mpu401 {

void reset(bool present, Host *host);
void set_host(Host *host);
// False when no interface answers at the port.
bool port_in(uint16_t port, uint8_t &value);
bool port_out(uint16_t port, uint8_t value);

} // namespace pc::mpu401
