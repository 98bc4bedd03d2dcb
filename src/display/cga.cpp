// CGA 320x200 in 4 colours: BIOS mode 4, palette 0 in high intensity on a
// black background.
#include "display/backends.h"
#include "display/tables.h"
#include "pc/pc.h"

namespace {
constexpr uint8_t kPaletteBackground = 0;
constexpr uint8_t kPaletteSelect = 1;
} // namespace

void cga_set_graphics_mode() {
  g_video_segment = 0xB800;
  g_background_byte = 0x10; // black, high-intensity palette
  pc::bios_set_video_mode(4);
  pc::bios_set_palette(kPaletteBackground, g_background_byte);
  pc::bios_set_palette(kPaletteSelect, 0);
}
