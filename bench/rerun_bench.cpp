// Loading a state re-runs the recording from power on as fast as the
// machine goes: no picture, no sound output. Here the recording is a game of
// KXEGAHI played with seeded random keys from the main menu on (play,
// steering, firing, pauses, briefings, name entries, back to the menu and
// into play again), made anew for each run so that every run is the same.
// Reports the wall-clock time of one re-run of ten minutes and of one hour
// of game time.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "display/build.h"
#include "menus/game_program.h"
#include "pc/machine.h"
#include "world/game_state.h"

namespace {

struct ScriptKey {
  uint32_t tick;
  uint16_t word;
};

// Key words of random play, with weights; no letter of the menu's Exit or
// Introduction, and no 'y' that would confirm an exit.
struct WeightedKey {
  uint16_t word;
  int weight;
};
constexpr WeightedKey kPlayKeys[] = {
    {0x3920, 30}, {0x4800, 12}, {0x5000, 12}, {0x4B00, 8}, {0x4D00, 8}, {0x4700, 3},
    {0x4900, 3},  {0x1C0D, 8},  {0x1950, 2},  {0x1970, 5}, {0x011B, 1}, {0x1F73, 1},
    {0x1372, 1},  {0x3062, 1},  {0x186F, 1},  {0x256B, 1}, {0x0E08, 1},
};

// A small generator of our own, so that the script is the same everywhere.
class Random {
public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint32_t below(uint32_t n) {
    state_ = state_ * 6364136223846793005u + 1442695040888963407u;
    return static_cast<uint32_t>((state_ >> 33) % n);
  }

private:
  uint64_t state_;
};

std::vector<ScriptKey> random_play(uint32_t ticks) {
  constexpr uint32_t kSteps[] = {0, 1, 1, 1, 2, 3, 5, 8};
  int total_weight = 0;
  for (const WeightedKey &key : kPlayKeys)
    total_weight += key.weight;
  Random random(23);
  // Play from the menu, leave the pre-game screen, answer the briefing.
  std::vector<ScriptKey> script = {{5, 0x1970}, {14, 0x3920}, {20, 0x1C0D}};
  for (uint32_t tick = 22; tick < ticks;) {
    tick += kSteps[random.below(8)];
    for (uint32_t count = 1 + random.below(2); count > 0; --count) {
      int pick = static_cast<int>(random.below(static_cast<uint32_t>(total_weight)));
      const WeightedKey *key = kPlayKeys;
      while (pick >= key->weight)
        pick -= key++->weight;
      script.push_back({tick, key->word});
    }
  }
  return script;
}

// Puts the recording's keys in at their ticks and ends the run at the last.
class RerunHost : public pc::Host {
public:
  explicit RerunHost(const std::vector<ScriptKey> &script, uint32_t end_tick)
      : script_(script), end_tick_(end_tick) {}
  pc::Time idle_until(pc::Time until) override { return until; }
  void before_tick(uint32_t tick) override {
    if (tick >= end_tick_)
      throw pc::PowerOff{0};
    for (; next_ < script_.size() && script_[next_].tick <= tick; ++next_)
      pc::key_arrive(script_[next_].word);
  }

private:
  const std::vector<ScriptKey> &script_;
  uint32_t end_tick_;
  size_t next_ = 0;
};

// The game folder: a fresh one, so that every run starts without a score
// file, and the benchmark's own folder is left alone.
class GameFolder {
public:
  GameFolder() : before_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kx-rerun-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      std::abort();
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~GameFolder() {
    std::filesystem::current_path(before_);
    std::filesystem::remove_all(path_);
  }
  void empty() {
    for (const auto &entry : std::filesystem::directory_iterator(path_))
      std::filesystem::remove_all(entry.path());
  }

private:
  std::filesystem::path before_, path_;
};

void rerun(benchmark::State &state, uint32_t ticks) {
  const std::vector<ScriptKey> script = random_play(ticks);
  GameFolder folder;
  uint64_t frames = 0;
  for (auto _ : state) {
    folder.empty();
    RerunHost host(script, ticks);
    pc::MachineConfig config;
    config.fm_output = false; // a re-run makes no sound
    pc::power_on(config, &host);
    select_build(DisplayAdapter::ega_hi);
    reset_game_state();
    try {
      game_program();
    } catch (const pc::PowerOff &) {
    }
    if (pc::ticks() != ticks) {
      state.SkipWithError("the program ended before the recording did");
      break;
    }
    frames += g.frames;
  }
  state.counters["ticks"] = ticks;
  state.counters["frames_of_play"] =
      benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
}

constexpr uint32_t kTenMinutes = 10920; // ticks at 18.2 a second
constexpr uint32_t kOneHour = 65520;

void BM_RerunTenMinutes(benchmark::State &state) {
  rerun(state, kTenMinutes);
}
void BM_RerunOneHour(benchmark::State &state) {
  rerun(state, kOneHour);
}
BENCHMARK(BM_RerunTenMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RerunOneHour)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
