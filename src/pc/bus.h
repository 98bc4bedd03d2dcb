// The processor's side of the machine's buses, as a bus cycle sees them:
// the clock with its next event, the port decoder, the RAM and the video
// adapter's memory decoder. pc.h builds in, out, peek and poke from these
// inline, because a port or video access is only a few instructions (move
// the clock, find the card) and the call around it cost as much again; a
// drawing program makes millions of them. Everything else, the cards and
// the events themselves, stays inside the machine: an access that reaches
// the next event leaves the short path through at_event().
#pragma once
#include <array>
#include <cstdint>

#include "pc/port_bus.h"

namespace pc {

// What one bus cycle costs, in the machine's virtual time (see machine.h).
constexpr uint64_t kPortAccessCost = 1193; // ISA bus access, ~1 us
// A byte of the display adapter's memory: the 8-bit card holds the CPU in
// wait states until its own memory cycle comes, about 1 us on the EGA, CGA
// and Hercules cards alike, so drawing takes time on every adapter.
constexpr uint64_t kVideoAccessCost = 1193;

namespace bus {

struct Clock {
  uint64_t now = 0;
  // Before this moment nothing is due (no tick boundary, no host poll, no
  // interrupt pending), so an access only moves the clock. 0 while
  // something is.
  uint64_t next_event = 0;
};
inline constinit Clock g_clock;

inline constinit PortBus g_ports;

constexpr uint32_t kMemorySize = 1u << 20;
inline constinit std::array<uint8_t, kMemorySize> g_ram{};

// The adapter's memory, 0xA0000..0xBFFFF: its own read and write, chosen
// when the machine powers on (until then no card answers), and what a
// cycle there costs.
struct VideoMemory {
  static int no_read(uint32_t) { return -1; }
  static bool no_write(uint32_t, uint8_t) { return false; }

  uint64_t cost = kVideoAccessCost;
  int (*read)(uint32_t linear) = no_read; // the byte, or -1 where the card has no memory
  bool (*write)(uint32_t linear, uint8_t value) = no_write;
};
inline constinit VideoMemory g_video;
constexpr uint32_t kVideoStart = 0xA0000;
constexpr uint32_t kVideoEnd = 0xC0000;

// Lets the time up to `target` pass, stopping at every event on the way.
void at_event(uint64_t target);

// The time `cost` passes, then `access` happens on the card.
template <typename Access> inline auto cycle(uint64_t cost, Access access) {
  uint64_t target = g_clock.now + cost;
  if (target < g_clock.next_event) [[likely]]
    g_clock.now = target;
  else
    at_event(target);
  return access();
}

constexpr uint32_t linear(uint16_t segment, uint16_t offset) {
  return (static_cast<uint32_t>(segment) * 16 + offset) & (kMemorySize - 1);
}
constexpr bool in_video(uint32_t address) {
  return address - kVideoStart < kVideoEnd - kVideoStart;
}

} // namespace bus
} // namespace pc
