// The CRT controller (6845 and the EGA's own): an index register and the
// registers it selects. The adapters read the cursor location and shape and
// the display geometry from here.
#pragma once
#include <cstdint>

namespace pc::video {

struct Crtc {
  uint8_t index = 0;
  uint8_t regs[32] = {};

  void select(uint8_t value) { index = value & 0x1F; }
  void write(uint8_t value) { regs[index] = value; }
  // Only the start address, cursor and light pen registers can be read back.
  uint8_t read() const { return index >= 12 && index <= 17 ? regs[index] : 0; }
  void load(const uint8_t (&values)[16]) {
    for (int i = 0; i < 16; ++i)
      regs[i] = values[i];
  }
  int start_address() const { return (regs[12] & 0x3F) << 8 | regs[13]; }
  int cursor_address() const { return (regs[14] & 0x3F) << 8 | regs[15]; }
};

// Where the beam is: feeds the status registers that programs poll.
struct Beam {
  bool display_off;      // blanked: horizontal or vertical retrace
  bool vertical_retrace; // in the lines below the picture
};

// `line_hz` scan lines a second, `lines` per frame of which `shown` carry the
// picture; the last fifth of every line is the horizontal retrace.
Beam beam_at_now(int line_hz, int lines, int shown);

} // namespace pc::video
