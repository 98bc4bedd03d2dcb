// What the host chooses when it powers a machine on: the cards fitted and
// where the clock starts, and the files DOS keeps in memory.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "pc/clock.h"

namespace pc {

enum class Adapter : uint8_t {
  ega,         // EGA with colour monitor (KXEGAHI, KXEGALO)
  cga,         // CGA (KXCOLOR)
  hercules,    // Hercules graphics card, monochrome text (KXHERC)
  colour_text, // a colour adapter used in text mode only (KXSTART)
};

struct MachineConfig {
  Adapter adapter = Adapter::ega;
  bool fm_card = true; // AdLib-compatible card at 0x388
  bool mpu401 = false; // emulated MPU-401 at 0x330
  Time start_time = 0; // clock at power on (a program exec'd in place continues the timeline)
  uint32_t start_ticks = 0;
  bool fm_output = true; // synthesize the FM card's sound (off: registers and timers only)
  // Video memory accesses take kVideoAccessCost (off: only port accesses,
  // BIOS calls and delay loops take time, for tests that count port accesses).
  bool video_wait_states = true;
};

// Files the DOS services keep in memory, by name (compared without regard
// to case): the contents, or none for a file that is missing.
using MemoryFiles = std::map<std::string, std::optional<std::string>>;

} // namespace pc
