// The CGA: 16 KiB of memory at 0xB8000 (repeated up to 0xBFFFF), the mode
// control and colour select registers, and its 6845 at 0x3D4.
#pragma once
#include <cstdint>

#include "pc/changes.h"
#include "pc/crtc.h"
#include "pc/picture.h"

namespace pc::video::cga {

// Power on: 80x25 text.
void reset();
// BIOS mode set: 0..3 text, 4 and 5 320x200 in 4 colours, 6 640x200 in 2.
// Returns false for a mode the CGA does not have (nothing changes).
bool set_mode(uint8_t mode);
// BIOS set colour palette: id 0 background and intensity, id 1 palette.
void set_palette(uint8_t id, uint8_t value);

// Puts the card's memory on the bus (bus::g_video): 0xB8000..0xBFFFF.
void attach_memory();
bool port_in(uint16_t port, uint8_t &value);
bool port_out(uint16_t port, uint8_t value);

Crtc &crtc();
uint8_t *text_page(); // null in the graphics modes
uint8_t mode_control();
uint8_t colour_select();

void scan_out(Picture &picture, const RowSelect &rows = {});

} // namespace pc::video::cga
