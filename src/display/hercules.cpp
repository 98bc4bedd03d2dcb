// Hercules graphics, 720x348: the card has no BIOS graphics mode, so the
// CRTC is programmed directly for 45 columns of 16 pixels and 87 rows of 4
// scan lines.
#include "display/backends.h"
#include "display/tables.h"
#include "pc/pc.h"

namespace {

constexpr uint16_t kConfigSwitchPort = 0x3BF;
constexpr uint16_t kModeControlPort = 0x3B8;
constexpr uint16_t kCrtcIndexPort = 0x3B4;
constexpr uint16_t kCrtcDataPort = 0x3B5;
constexpr uint8_t kCrtcGraphics[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02,
                                       0x57, 0x57, 0x02, 0x03, 0x00, 0x00};

} // namespace

void hercules_set_graphics_mode() {
  g_video_segment = 0xB000;
  g_background_byte = 0x10;
  pc::out(kConfigSwitchPort, 3); // graphics allowed, second page enabled
  pc::out(kModeControlPort, 2);  // graphics, display off while programming
  for (uint8_t i = 0; i < 12; ++i) {
    pc::out(kCrtcIndexPort, i);
    pc::out(kCrtcDataPort, kCrtcGraphics[i]);
  }
  for (uint32_t offset = 0; offset < 0x8000; offset += 2)
    pc::pokew(g_video_segment, static_cast<uint16_t>(offset), 0);
  pc::out(kModeControlPort, 0x0A); // graphics, display on, page 0
}
