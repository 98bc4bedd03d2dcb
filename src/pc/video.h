// The video adapters inside the machine: EGA (planes, latches, graphics
// controller), CGA, Hercules and the text modes. Memory and port accesses
// that fall on an adapter are routed here by the machine.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/config.h"
#include "pc/picture.h"
#include "pc/port_bus.h"

namespace pc::video {

void reset(Adapter adapter);
// Linear address (segment * 16 + offset, 20 bits). Returns false when the
// address is not video memory of this machine's adapter.
bool read(uint32_t linear, uint8_t &value);
bool write(uint32_t linear, uint8_t value);
// Ports 0x3B0..0x3DF. Returns false when the port is not the adapter's.
bool port_in(uint16_t port, uint8_t &value);
bool port_out(uint16_t port, uint8_t value);

// The same, as the machine's buses reach them: reset() puts the adapter's
// own memory functions on the bus (bus::g_video), rather than choosing them
// on every access, and attach_ports() its ports.
void attach_ports(PortBus &bus);

// BIOS int 10h services.
void set_mode(uint8_t mode);
void set_cursor_type(uint8_t start, uint8_t end);
void set_palette(uint8_t id, uint8_t value);
void scroll_up(uint8_t lines, uint8_t attribute, uint8_t left, uint8_t top, uint8_t right,
               uint8_t bottom);

Picture scan_out();
// Whether a graphics mode is shown (not text): cheaper than a scan_out.
bool shows_graphics();
bool scan_out_changes(Picture &picture, std::vector<RowSpan> &changed);

} // namespace pc::video
