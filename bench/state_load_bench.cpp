// A load of a state as the player's F4 makes it: KXEGAHI started headless
// with --load runs the state's run again from power on to its end, then
// quits. The states are a 10-minute and a one-hour game of random play,
// saved once (F2 at the end of the script) before the timing starts. The
// time is the whole process: start, re-run, exit.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "random_play.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = KX_DOS_DIR "/KXEGAHI.EXE";

int run_in(const fs::path &dir, const std::string &options) {
  std::string command =
      "cd '" + dir.string() + "' && '" + kProgram + "' --headless " + options + " >/dev/null 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_LoadState(benchmark::State &state) {
  const auto ticks = static_cast<uint32_t>(state.range(0) * 60 * 1193182 / 65536);
  std::string pattern = (fs::temp_directory_path() / "kx-load-XXXXXX").string();
  fs::path dir = mkdtemp(pattern.data());
  std::ofstream(dir / "play.txt") << random_play_script(ticks);
  std::ofstream(dir / "after.txt") << ticks + 1 << " quit\n";
  if (run_in(dir, "--script play.txt") != 0) {
    state.SkipWithError("the game could not be played");
    fs::remove_all(dir);
    return;
  }
  for (auto _ : state)
    if (run_in(dir, "--load saves/KXEGAHI-slot0.txt --script after.txt") != 0)
      state.SkipWithError("the state did not load");
  state.counters["state_bytes"] = double(fs::file_size(dir / "saves/KXEGAHI-slot0.txt"));
  state.counters["ticks"] = ticks;
  fs::remove_all(dir);
}
BENCHMARK(BM_LoadState)
    ->Arg(10)
    ->Arg(60)
    ->ArgName("minutes")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
