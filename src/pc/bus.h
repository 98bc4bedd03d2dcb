// What sits on the machine's buses, below every card: the clock with its
// next event (pc/clock.h), the port decoder, the RAM and the video
// adapter's memory decoder. The cards and the BIOS's own code reach the
// clock and the RAM here; the processor's accesses (pc.h) are built on
// these inline, because a port or video access is only a few instructions
// (move the clock, find the card) and the call around it cost as much
// again; a drawing program makes millions of them.
#pragma once
#include <array>
#include <cstdint>

#include "pc/clock.h"
#include "pc/port_bus.h"

namespace pc {

// What one bus cycle costs, in the machine's virtual time.
constexpr Time kPortAccessCost = 1193; // ISA bus access, ~1 us
// A byte of the display adapter's memory: the 8-bit card holds the CPU in
// wait states until its own memory cycle comes, about 1 us on the EGA, CGA
// and Hercules cards alike, so drawing takes time on every adapter.
constexpr Time kVideoAccessCost = 1193;

// BIOS data area (segment 0x40) offsets the programs read.
constexpr uint16_t kBiosDataSegment = 0x40;
constexpr uint16_t kBdaEquipmentWord = 0x10;
constexpr uint16_t kBdaCursorPage0 = 0x50; // row * 256 + column
constexpr uint16_t kBdaTickCount = 0x6C;   // 32-bit

namespace bus {

inline constinit PortBus g_ports;

constexpr uint32_t kMemorySize = 1u << 20;
inline constinit std::array<uint8_t, kMemorySize> g_ram{};

// The adapter's memory, within 0xA0000..0xBFFFF: the window the card
// decodes, its own read and write there (given the offset in the window),
// chosen when the machine powers on and as the card's registers change
// (until power on no card answers), and what a cycle there costs. The rest
// of the range answers nothing, at the same cost.
struct VideoMemory {
  static int no_read(uint32_t) { return -1; }
  static bool no_write(uint32_t, uint8_t) { return false; }

  Time cost = kVideoAccessCost;
  uint32_t start = 0, size = 0;
  int (*read)(uint32_t offset) = no_read; // the byte, or -1 where the card has no memory
  bool (*write)(uint32_t offset, uint8_t value) = no_write;
};
inline constinit VideoMemory g_video;
constexpr uint32_t kVideoStart = 0xA0000;
constexpr uint32_t kVideoEnd = 0xC0000;

constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
  return (static_cast<uint32_t>(segment) * 16 + offset) & (kMemorySize - 1);
}
constexpr bool in_video(uint32_t address) {
  return address - kVideoStart < kVideoEnd - kVideoStart;
}
// The offset of `address` in the card's window; false outside it.
inline bool in_window(uint32_t address, uint32_t &offset) {
  offset = address - g_video.start;
  return offset < g_video.size;
}

// RAM as the BIOS's own code keeps its data area: it answers at once. A
// word is little-endian, its offset wrapping inside the segment.
inline uint8_t &ram(uint16_t segment, uint16_t offset) {
  return g_ram[linear(segment, offset)];
}
inline uint16_t ram_word(uint16_t segment, uint16_t offset) {
  return static_cast<uint16_t>(g_ram[linear(segment, offset)] |
                               g_ram[linear(segment, static_cast<uint16_t>(offset + 1))] << 8);
}
inline void set_ram_word(uint16_t segment, uint16_t offset, uint16_t value) {
  g_ram[linear(segment, offset)] = static_cast<uint8_t>(value);
  g_ram[linear(segment, static_cast<uint16_t>(offset + 1))] = static_cast<uint8_t>(value >> 8);
}

} // namespace bus
} // namespace pc
