// Cost of the FM card's core per frame, against the core as Debian ships
// it, in the states the game keeps it in: percussion mode, seven voices
// set up and left keyed on after they faded, and then
//   0  play: the gunfire voice struck again every 220 ms;
//   1  the same and the bass drum struck every 1.5 s, as explosions do;
//   2  the menus: nothing struck.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "nukedopl_reference.h"

namespace {

struct Core {
  void (*reset)(opl3_chip *, Bit32u);
  void (*write)(opl3_chip *, Bit16u, Bit8u);
  void (*generate)(opl3_chip *, Bit16s *, Bit32u);
};

constexpr Core kCores[] = {
    {reference_OPL3_Reset, reference_OPL3_WriteRegBuffered, reference_OPL3_GenerateStream},
    {OPL3_Reset, OPL3_WriteRegBuffered, OPL3_GenerateStream},
};

void BM_FmCore(benchmark::State &state) {
  const Core &core = kCores[state.range(0)];
  auto chip = std::make_unique<opl3_chip>();
  core.reset(chip.get(), 49716);
  auto write = [&](Bit16u reg, Bit8u value) { core.write(chip.get(), reg, value); };
  write(0x01, 0x20);
  write(0xBD, 0x20);
  static const Bit8u modulator[] = {0, 1, 2, 8, 9, 10, 16};
  for (int voice = 0; voice < 7; ++voice) {
    Bit8u m = modulator[voice];
    write(0x20 + m, 0x01);
    write(0x23 + m, 0x02);
    write(0x60 + m, 0xA6);
    write(0x63 + m, 0xA6);
    write(0x80 + m, 0x06);
    write(0x83 + m, 0x06);
    write(0xA0 + voice, 0x80);
    write(0xB0 + voice, 0x2A); // keyed on, left to fade
  }
  // The bass drum: channel 6's two slots, a short attack and a long decay.
  write(0x30, 0x00);
  write(0x33, 0x00);
  write(0x50, 0x04);
  write(0x53, 0x04);
  write(0x70, 0xA8);
  write(0x73, 0xF4);
  write(0x90, 0x48);
  write(0x93, 0x44);
  write(0xA6, 0x40);
  write(0xB6, 0x09);
  const int64_t what = state.range(1);
  std::vector<Bit16s> frames(2 * 512);
  int64_t made = 0;
  for (auto _ : state) {
    if (what < 2 && made % 10937 < 512) { // 220 ms
      write(0xB0, 0x0A);
      write(0xB0, 0x2A);
    }
    if (what == 1 && made % 74574 < 512) { // 1.5 s
      write(0xBD, 0x20);
      write(0xBD, 0x30);
    }
    core.generate(chip.get(), frames.data(), 512);
    benchmark::DoNotOptimize(frames.data());
    made += 512;
  }
  state.SetItemsProcessed(made);
  static const char *const states[] = {"play", "play, explosions", "menus"};
  state.SetLabel(std::string(state.range(0) == 0 ? "as shipped, " : "ours, ") + states[what]);
}
BENCHMARK(BM_FmCore)->ArgsProduct({{0, 1}, {0, 1, 2}});

} // namespace
