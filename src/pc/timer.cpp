#include "pc/timer.h"

#include "pc/bus.h"

namespace pc::timer {
namespace {

constexpr uint32_t kReload = 65536;
constexpr uint32_t kTicksPerDay = 0x1800B0;
constexpr uint16_t kBdaMidnightFlag = 0x70;

uint64_t g_last_boundary = 0; // index of the last tick boundary taken
bool g_msb_next = false;      // read flip-flop: LSB first, then MSB
int g_latched_bytes = 0;      // bytes of the latched count still to be read
uint16_t g_latched = 0;

uint8_t byte_of(uint16_t count) {
  return static_cast<uint8_t>(g_msb_next ? count >> 8 : count & 0xFF);
}

} // namespace

void reset(Time start_time) {
  g_last_boundary = start_time / kTickPeriod;
  g_msb_next = false;
  g_latched_bytes = 0;
  g_latched = 0;
}

uint16_t count_at(Time t) {
  // Mode 3 with an even reload: the count steps down by 2 every input cycle
  // and reloads at every half period; the period starts with the interrupt.
  uint64_t cycles = t / kTimePerCycle;
  uint32_t step = static_cast<uint32_t>(cycles % (kReload / 2));
  return static_cast<uint16_t>(kReload - 2 * step);
}

uint8_t read_data(Time now) {
  uint8_t value;
  if (g_latched_bytes > 0) {
    value = byte_of(g_latched);
    --g_latched_bytes;
  } else {
    value = byte_of(count_at(now));
  }
  g_msb_next = !g_msb_next;
  return value;
}

void write_control(uint8_t value, Time now) {
  if ((value & 0xC0) != 0)
    return; // other channels are not used
  if ((value & 0x30) == 0) {
    // Counter latch: ignored while an earlier latched count is unread.
    if (g_latched_bytes == 0) {
      g_latched = count_at(now);
      g_latched_bytes = 2;
    }
    return;
  }
  // A mode word restarts the byte order; the BIOS's mode and rate are kept.
  g_msb_next = false;
  g_latched_bytes = 0;
}

bool tick_pending(Time now) {
  return now / kTickPeriod > g_last_boundary;
}

void take_tick(Time now) {
  g_last_boundary = now / kTickPeriod;
}

Time next_tick_time(Time now) {
  return (now / kTickPeriod + 1) * kTickPeriod;
}

void bios_tick_handler() {
  uint32_t count = bus::ram_word(kBiosDataSegment, kBdaTickCount) |
                   static_cast<uint32_t>(bus::ram_word(kBiosDataSegment, kBdaTickCount + 2)) << 16;
  if (++count >= kTicksPerDay) {
    count = 0;
    bus::ram(kBiosDataSegment, kBdaMidnightFlag) = 1;
  }
  bus::set_ram_word(kBiosDataSegment, kBdaTickCount, static_cast<uint16_t>(count));
  bus::set_ram_word(kBiosDataSegment, kBdaTickCount + 2, static_cast<uint16_t>(count >> 16));
  // End of interrupt to the controller: nothing to model.
}

} // namespace pc::timer
