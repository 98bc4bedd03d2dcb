// A whole game of KXEGAHI run headless: the clock jumps to the next event,
// Enter answers every briefing, nobody steers, so jets are lost until game
// over and the next game starts. Reports frames per second of real time.
//
// BM_WindowWork flies as scripts/measure-idle-cpu --play does (speed to
// the right, climb a little, fire every fourth tick) for 400 ticks, with
// the machine's share of a window's work added as asked: each finished
// picture presented to 1280x960 pixels, the FM card's sound made. It
// reports the CPU as % of one core at the game's own speed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/picture/font.h"
#include "host/picture/presenter.h"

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
  uint32_t first_tick = 0, stop_tick = 0;
  pc::Time idle_until(pc::Time until) override { return until; }
  void before_tick(uint32_t tick) override {
    if (tick >= stop_tick)
      throw pc::PowerOff{0};
  }
  void waiting_for_key() override { pc::key_arrive(kEnter); }
};

// Powers on and plays from the pre-game screen for `ticks` interrupts.
void play(HeadlessGameHost &host, bool fm_output, uint32_t ticks) {
  pc::MachineConfig config;
  config.fm_output = fm_output;
  pc::power_on(config, &host);
  select_build(DisplayAdapter::ega_hi);
  reset_game_state();
  host.first_tick = pc::ticks();
  host.stop_tick = host.first_tick + ticks;
  pc::key_arrive(kSpace); // leaves the pre-game screen
  try {
    start_play_mode();
    pre_game_screen();
    new_game();
    frame_loop();
  } catch (const pc::PowerOff &) {
  }
}

void BM_HeadlessGame(benchmark::State &state) {
  HeadlessGameHost host;
  uint64_t frames = 0;
  for (auto _ : state) {
    play(host, false, kTicksPerRun); // no FM output, as a headless run without a WAV file
    frames += g.frames;
  }
  state.counters["frames_per_second"] =
      benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessGame)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr uint16_t kRight = 0x4D00, kUp = 0x4800;
constexpr uint32_t kPlayTicks = 400;

class WindowWorkHost : public HeadlessGameHost {
public:
  explicit WindowWorkHost(bool present) : pixels_(present ? 1280 * 960 : 0) {
    std::string error;
    font_ = host::load_font(host::kDefaultFontPath, error).value_or(host::Font{});
  }
  void before_tick(uint32_t tick) override {
    HeadlessGameHost::before_tick(tick);
    uint32_t at = tick - first_tick;
    if (at >= 5 && at <= 7)
      pc::key_arrive(kRight);
    else if (at == 8 || at == 9)
      pc::key_arrive(kUp);
    else if (at >= 11 && at % 4 == 3)
      pc::key_arrive(kSpace);
  }
  void frame_ready() override {
    if (pixels_.empty())
      return;
    host::Presenter::Target target{pixels_.data(), 1280, 1280, 960};
    benchmark::DoNotOptimize(presenter_.present(target, true, true, false).size());
  }

private:
  std::vector<uint32_t> pixels_;
  host::Font font_;
  host::Presenter presenter_{font_, host::Phosphor::white};
};

// Args: present the pictures, make the sound.
void BM_WindowWork(benchmark::State &state) {
  WindowWorkHost host(state.range(0) != 0);
  double game_seconds = 0;
  for (auto _ : state) {
    play(host, state.range(1) != 0, kPlayTicks);
    game_seconds += (pc::ticks() - host.first_tick) * 65536.0 / 1193182.0; // at 18.2 Hz
  }
  // CPU seconds per game second, as a share of one core.
  state.counters["core_percent"] = benchmark::Counter(
      game_seconds / 100, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WindowWork)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
