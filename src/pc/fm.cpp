#include "pc/fm.h"

#include <adplug/nemuopl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace pc::fm {
namespace {

constexpr uint16_t kIndexPort = 0x388;
constexpr uint16_t kDataPort = 0x389;

// Timer 1 counts in 80 us units, timer 2 in 320 us units: units per second.
constexpr uint64_t kTimer1UnitsPerSecond = 12500;
constexpr uint64_t kTimer2UnitsPerSecond = 3125;

// Silence: once no key has been on for a second and the output has faded
// below hearing, or after ten seconds whatever remains, the chip is no
// longer stepped and zeros are sent instead.
constexpr uint64_t kQuietAfter = kFmSampleRate;
constexpr uint64_t kStopAfter = 10 * static_cast<uint64_t>(kFmSampleRate);
constexpr int kQuietPeak = 4;
constexpr size_t kChunkFrames = 512;

struct Timer {
  uint64_t units_per_second;
  bool running = false;
  bool masked = false;
  bool expired = false;
  uint32_t count = 256; // units per period, taken when started
  Time start = 0;
  Time checked = 0; // the flag is up to date until here

  uint64_t expiries(Time t) const {
    if (t <= start)
      return 0;
    unsigned __int128 units = static_cast<unsigned __int128>(t - start) * units_per_second;
    return static_cast<uint64_t>(units / (static_cast<unsigned __int128>(kTimePerSecond) * count));
  }
  void update(Time now) {
    if (running && !masked && expiries(now) > expiries(checked))
      expired = true;
    checked = now;
  }
};

bool g_present = false;
Host *g_host = nullptr;
uint8_t g_index = 0;
std::array<uint8_t, 256> g_regs{};
Timer g_timer1{kTimer1UnitsPerSecond};
Timer g_timer2{kTimer2UnitsPerSecond};

std::unique_ptr<CNemuopl> g_chip;
Time g_epoch = 0;
uint64_t g_samples = 0;        // frames handed to the host since power on
uint64_t g_keys_off_since = 0; // frame at which the last key went off
bool g_keys_on = false;
bool g_quiet = true; // the chip is not being stepped
std::array<int16_t, 2 * kChunkFrames> g_frames{};

uint64_t frames_at(Time t) {
  if (t <= g_epoch)
    return 0;
  unsigned __int128 frames = static_cast<unsigned __int128>(t - g_epoch) * kFmSampleRate;
  return static_cast<uint64_t>(frames / kTimePerSecond);
}

bool any_key_on() {
  for (int reg = 0xB0; reg <= 0xB8; ++reg)
    if (g_regs[reg] & 0x20)
      return true;
  return (g_regs[0xBD] & 0x1F) != 0;
}

bool is_wave_select(uint8_t reg) {
  return reg >= 0xE0 && reg <= 0xF5;
}

// OPL2: the wave select registers act only while register 1 enables them.
void chip_write(uint8_t reg, uint8_t value) {
  if (is_wave_select(reg) && !(g_regs[1] & 0x20))
    value = 0;
  g_chip->write(reg, value);
}

void write_timer_control(uint8_t value, Time now) {
  g_timer1.update(now);
  g_timer2.update(now);
  if (value & 0x80) { // reset the flags; the other bits are ignored
    g_timer1.expired = g_timer2.expired = false;
    return;
  }
  g_timer1.masked = value & 0x40;
  g_timer2.masked = value & 0x20;
  if (g_timer1.masked)
    g_timer1.expired = false;
  if (g_timer2.masked)
    g_timer2.expired = false;
  auto start_stop = [now](Timer &timer, bool start, uint8_t reload) {
    if (start && !timer.running) {
      timer.start = timer.checked = now;
      timer.count = 256u - reload;
    }
    timer.running = start;
  };
  start_stop(g_timer1, value & 0x01, g_regs[2]);
  start_stop(g_timer2, value & 0x02, g_regs[3]);
}

void write_register(uint8_t reg, uint8_t value, Time now) {
  g_host->fm_register_written(reg, value);
  if (g_chip)
    render_to(now);
  uint8_t old = g_regs[reg];
  g_regs[reg] = value;
  if (reg == 4) {
    write_timer_control(value, now);
    return;
  }
  if (reg == 2 || reg == 3 || !g_chip)
    return;
  chip_write(reg, value);
  if (reg == 1 && ((old ^ value) & 0x20))
    for (int r = 0xE0; r <= 0xF5; ++r)
      chip_write(static_cast<uint8_t>(r), g_regs[r]);
  bool keys_on = any_key_on();
  if (keys_on)
    g_quiet = false;
  else if (g_keys_on)
    g_keys_off_since = g_samples;
  g_keys_on = keys_on;
}

uint8_t status(Time now) {
  g_timer1.update(now);
  g_timer2.update(now);
  uint8_t value = 0;
  if (g_timer1.expired)
    value |= 0x40;
  if (g_timer2.expired)
    value |= 0x20;
  if (value)
    value |= 0x80;
  return value;
}

} // namespace

void set_host(Host *host) {
  g_host = host;
}

void reset(const MachineConfig &config, Host *host) {
  g_present = config.fm_card;
  g_host = host;
  g_index = 0;
  g_regs.fill(0);
  g_timer1 = Timer{kTimer1UnitsPerSecond};
  g_timer2 = Timer{kTimer2UnitsPerSecond};
  g_chip.reset();
  if (config.fm_card && config.fm_output)
    g_chip = std::make_unique<CNemuopl>(kFmSampleRate);
  g_epoch = config.start_time;
  g_samples = 0;
  g_keys_off_since = 0;
  g_keys_on = false;
  g_quiet = true;
}

bool port_in(uint16_t port, Time now, uint8_t &value) {
  if (!g_present || port != kIndexPort)
    return false;
  value = status(now);
  return true;
}

bool port_out(uint16_t port, uint8_t value, Time now) {
  if (!g_present)
    return false;
  if (port == kIndexPort)
    g_index = value;
  else if (port == kDataPort)
    write_register(g_index, value, now);
  else
    return false;
  return true;
}

void start_output(Time now) {
  if (!g_present || g_chip)
    return;
  g_chip = std::make_unique<CNemuopl>(kFmSampleRate);
  // The voices as the registers hold them, keyed on last; the timers are
  // the machine's own.
  chip_write(1, g_regs[1]);
  chip_write(8, g_regs[8]);
  for (int reg = 0x20; reg < 0x100; ++reg)
    if (!(reg >= 0xB0 && reg <= 0xBD))
      chip_write(static_cast<uint8_t>(reg), g_regs[reg]);
  for (int reg = 0xA0; reg <= 0xBD; ++reg)
    chip_write(static_cast<uint8_t>(reg), g_regs[reg]);
  g_epoch = now;
  g_samples = 0;
  g_keys_off_since = 0;
  g_keys_on = any_key_on();
  g_quiet = !g_keys_on;
}

void stop_output() {
  g_chip.reset();
}

void render_to(Time now) {
  if (!g_chip)
    return;
  uint64_t target = frames_at(now);
  // The host may stop the output while it takes a chunk.
  while (g_chip && g_samples < target) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(target - g_samples, kChunkFrames));
    if (g_quiet) {
      std::fill_n(g_frames.begin(), 2 * n, int16_t{0});
    } else {
      g_chip->update(g_frames.data(), static_cast<int>(n));
      if (!g_keys_on) {
        int peak = 0;
        for (size_t i = 0; i < 2 * n; ++i)
          peak = std::max(peak, std::abs(static_cast<int>(g_frames[i])));
        uint64_t off_for = g_samples + n - g_keys_off_since;
        if ((off_for >= kQuietAfter && peak <= kQuietPeak) || off_for >= kStopAfter)
          g_quiet = true;
      }
    }
    g_host->fm_samples(g_frames.data(), n);
    g_samples += n;
  }
}

} // namespace pc::fm
