// Cost of the FM card's core per frame, against the core as Debian ships
// it, in the state play keeps it in: percussion mode, seven voices set up
// and left keyed on after they faded, and the gunfire voice struck again
// every 220 ms.
#include <benchmark/benchmark.h>

#include <memory>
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
  std::vector<Bit16s> frames(2 * 512);
  int64_t made = 0;
  for (auto _ : state) {
    if (made % 10937 < 512) { // 220 ms
      write(0xB0, 0x0A);
      write(0xB0, 0x2A);
    }
    core.generate(chip.get(), frames.data(), 512);
    benchmark::DoNotOptimize(frames.data());
    made += 512;
  }
  state.SetItemsProcessed(made);
  state.SetLabel(state.range(0) == 0 ? "as shipped" : "ours");
}
BENCHMARK(BM_FmCore)->Arg(0)->Arg(1);

} // namespace
