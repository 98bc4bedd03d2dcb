// Cost of the game's drawing path on the virtual EGA: per sprite byte a bit
// mask write, then a read (latch load) and a write back, twice (the byte and
// its spill), all through the machine's ports and memory.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/video.h"

namespace {

class QuietHost : public pc::Host {
public:
  pc::Time idle_until(pc::Time until) override { return until; }
};

void power_on(pc::Adapter adapter, uint8_t mode) {
  static QuietHost host;
  pc::MachineConfig config;
  config.adapter = adapter;
  config.fm_card = false;
  pc::power_on(config, &host);
  pc::bios_set_video_mode(mode);
}

// A frame of the game in miniature: 32 sprites of 2 bytes x 6 rows, each
// erased at its old place and drawn at the new one (768 sprite bytes).
constexpr int kSprites = 32;
constexpr int kWidth = 2;
constexpr int kHeight = 6;
constexpr int kSpriteBytesPerFrame = kSprites * kWidth * kHeight * 2;
const uint8_t kSprite[kWidth * kHeight] = {0x3C, 0x3C, 0x7E, 0x7E, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0x7E, 0x7E, 0x3C, 0x3C};

void xor_sprite(int x, int y, int colour) {
  pc::out(0x3CE, 1);
  pc::out(0x3CF, static_cast<uint8_t>(colour ^ 0x0F));
  pc::out(0x3CE, 3);
  pc::out(0x3CF, 0x18);
  pc::out(0x3CE, 8);
  int shift = (x % 4) * 2;
  for (int r = 0; r < kHeight; ++r) {
    uint16_t address = static_cast<uint16_t>((y + r) * 80 + x / 4);
    for (int i = 0; i < kWidth; ++i, ++address) {
      int v = kSprite[r * kWidth + i];
      uint8_t m1 = static_cast<uint8_t>(v >> shift);
      uint8_t m2 = static_cast<uint8_t>(v << (8 - shift));
      pc::out(0x3CF, m1);
      pc::poke(0xA000, address, pc::peek(0xA000, address) | m1);
      pc::out(0x3CF, m2);
      uint16_t next = static_cast<uint16_t>(address + 1);
      pc::poke(0xA000, next, pc::peek(0xA000, next) | m2);
    }
  }
}

void BM_EgaSpriteFrame(benchmark::State &state) {
  power_on(pc::Adapter::ega, 0x10);
  int frame = 0;
  for (auto _ : state) {
    for (int s = 0; s < kSprites; ++s) {
      int x = (s * 37 + frame) % 300, y = 20 + s * 9;
      xor_sprite(x, y, s % 15 + 1);             // erase at the old place
      xor_sprite((x + 3) % 300, y, s % 15 + 1); // draw at the new one
    }
    ++frame;
  }
  state.SetItemsProcessed(state.iterations() * kSpriteBytesPerFrame);
  state.counters["sprite_bytes_per_frame"] = kSpriteBytesPerFrame;
}
BENCHMARK(BM_EgaSpriteFrame);

// The adapter alone, without the machine's port and memory dispatch.
void BM_EgaLatchReadWrite(benchmark::State &state) {
  pc::video::reset(pc::Adapter::ega);
  pc::video::set_mode(0x10);
  pc::video::port_out(0x3CE, 1);
  pc::video::port_out(0x3CF, 0x05);
  pc::video::port_out(0x3CE, 3);
  pc::video::port_out(0x3CF, 0x18);
  pc::video::port_out(0x3CE, 8);
  uint32_t linear = 0xA0000;
  for (auto _ : state) {
    uint8_t value;
    pc::video::port_out(0x3CF, 0x3C);
    pc::video::read(linear, value);
    pc::video::write(linear, value | 0x3C);
    linear = 0xA0000 + ((linear + 81) & 0x7FFF);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EgaLatchReadWrite);

// What the host pays per shown frame.
void BM_ScanOut(benchmark::State &state, pc::Adapter adapter, uint8_t mode) {
  pc::video::reset(adapter);
  pc::video::set_mode(mode);
  for (auto _ : state)
    benchmark::DoNotOptimize(pc::video::scan_out());
}
BENCHMARK_CAPTURE(BM_ScanOut, ega_640x350, pc::Adapter::ega, 0x10);
BENCHMARK_CAPTURE(BM_ScanOut, cga_320x200, pc::Adapter::cga, 4);
BENCHMARK_CAPTURE(BM_ScanOut, text_80x25, pc::Adapter::colour_text, 3);

} // namespace
