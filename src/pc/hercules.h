// The Hercules graphics card: 64 KiB at 0xB0000 in two pages, the
// configuration switch, the mode control register, the status register and
// the 6845 at 0x3B4. Text is monochrome 80x25; graphics is one bit a pixel in
// four interleaved banks, shown at the size the CRTC is programmed for.
#pragma once
#include <cstdint>

#include "pc/changes.h"
#include "pc/crtc.h"
#include "pc/picture.h"

namespace pc::video::hercules {

// Power on: text mode, configuration switch 0 (graphics and page 1 locked).
void reset();
// BIOS mode set, any mode: 80x25 monochrome text, display on, page cleared.
void set_text_mode();

// Puts the card's memory on the bus (bus::g_video): 0xB0000..0xBFFFF, of
// which page 1 answers only where the configuration switch enables it.
void attach_memory();
bool port_in(uint16_t port, uint8_t &value);
bool port_out(uint16_t port, uint8_t value);

Crtc &crtc();
uint8_t *text_page(); // page 0; null in graphics mode
uint8_t mode_control();

void scan_out(Picture &picture, const RowSelect &rows = {});

} // namespace pc::video::hercules
