// A whole game of KXEGAHI run headless: the clock jumps to the next event,
// Enter answers every briefing, nobody steers, so jets are lost until game
// over and the next game starts. Reports frames per second of real time.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "display/build.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "play/play.h"
#include "world/game_state.h"
#include "world/play_mode.h"

namespace {

constexpr uint16_t kEnter = 0x1C0D, kSpace = 0x3920;
constexpr uint32_t kTicksPerRun = 5000; // about two games

class HeadlessGameHost : public pc::Host {
public:
  uint32_t stop_tick = 0;
  pc::Time idle_until(pc::Time until) override { return until; }
  void before_tick(uint32_t tick) override {
    if (tick >= stop_tick)
      throw pc::PowerOff{0};
  }
  void waiting_for_key() override { pc::key_arrive(kEnter); }
};

void BM_HeadlessGame(benchmark::State &state) {
  HeadlessGameHost host;
  uint64_t frames = 0;
  for (auto _ : state) {
    pc::MachineConfig config;
    config.fm_output = false; // as a headless run without a WAV file
    pc::power_on(config, &host);
    select_build(DisplayAdapter::ega_hi);
    reset_game_state();
    host.stop_tick = pc::ticks() + kTicksPerRun;
    pc::key_arrive(kSpace); // leaves the pre-game screen
    try {
      start_play_mode();
      pre_game_screen();
      new_game();
      frame_loop();
    } catch (const pc::PowerOff &) {
    }
    frames += g.frames;
  }
  state.counters["frames_per_second"] =
      benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessGame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
