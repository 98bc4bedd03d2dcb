// The EGA with a colour monitor: four 64 KiB bit planes with their latches
// behind the graphics controller and the sequencer's map mask, the attribute
// controller's palette, a CRTC at 0x3D4, and the text page at 0xB8000.
#pragma once
#include <cstdint>

#include "pc/changes.h"
#include "pc/crtc.h"
#include "pc/picture.h"

namespace pc::video::ega {

enum class Mode : uint8_t { text, lines350, lines200 };

// Power on: text mode.
void reset();
// What the BIOS mode set programs: register defaults, default palette,
// cursor shape, and all video memory cleared.
void set_mode(Mode mode);
Mode mode();

// Puts the card's memory on the bus (bus::g_video), its read and write
// following the registers from then on. reset() takes it off.
void attach_memory();
bool port_in(uint16_t port, uint8_t &value);
bool port_out(uint16_t port, uint8_t value);
// Ports 0x3CE and 0x3CF alone, the ones a drawing writes most: the
// graphics controller's index and the register it selects.
bool gc_index_out(uint16_t port, uint8_t value);
bool gc_data_out(uint16_t port, uint8_t value);

Crtc &crtc();
uint8_t *text_page(); // null while a graphics mode is shown

void scan_out(Picture &picture, const RowSelect &rows = {});

} // namespace pc::video::ega
