// Loads in the window as a player makes them: a one-hour game of random
// play is loaded (--load) in the window under Xvfb; then 20 states cut from
// it at random moments, the latest first, are loaded with F4 one after the
// other; then F8 is held for three seconds. The window writes each load's
// time from the key to the picture of the moment loaded (KX_LOAD_TIMES).
// With the window's snapshots (snapshots:1) and with every load run again
// from power on (snapshots:0). Counters: the 20 loads' median, 95th
// percentile and longest (ms), F8's steps a second while held, and the
// memory of the machine's processes (the machine and its snapshots, PSS,
// MB) after the loads.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/run/script/script_time.h"
#include "host/run/states/states.h"
#include "random_play.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTargets = 20;

const char *const kDrive = R"sh(
SDL_AUDIODRIVER=dummy KX_LOAD_TIMES=times.txt KX_SNAPSHOTS=$SNAPSHOTS \
  ./KXEGAHI.EXE --scale 1 --load hour.txt >out.txt 2>err.txt &
pid=$!
w=$(timeout 120 xdotool search --sync --onlyvisible --name 'loaded' | head -1)
sleep 2
xdotool windowfocus --sync "$w"
lines() { cat times.txt 2>/dev/null | wc -l; }
for i in $(seq 0 $((TARGETS - 1))); do
  cp target$i.txt saves/KXEGAHI-slot0.txt
  n=$(lines)
  xdotool key F4
  for k in $(seq 1500); do [ "$(lines)" -gt "$n" ] && break; sleep 0.02; done
  sleep 0.3
done
down() { for c in $(ps -o pid= --ppid $1); do echo $c; down $c; done; }
total=0
for p in $(down $pid); do
  kb=$(awk '/^Pss:/{print $2}' /proc/$p/smaps_rollup 2>/dev/null || echo 0)
  total=$((total + ${kb:-0}))
done
echo $total >pss_kb.txt
xdotool keydown F8; sleep 3; xdotool keyup F8; sleep 1
kill -TERM $pid; wait $pid
)sh";

bool has(const char *tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  size_t at = static_cast<size_t>(p * double(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

void BM_WindowLoads(benchmark::State &state) {
  if (!has("xvfb-run") || !has("xdotool")) {
    state.SkipWithError("xvfb-run or xdotool is not installed");
    return;
  }
  std::string pattern = (fs::temp_directory_path() / "kx-window-load-XXXXXX").string();
  fs::path dir = mkdtemp(pattern.data());
  const uint32_t ticks = static_cast<uint32_t>(uint64_t(60) * 60 * 1193182 / 65536);
  std::ofstream(dir / "play.txt") << random_play_script(ticks);
  fs::create_symlink(KX_DOS_DIR "/KXEGAHI.EXE", dir / "KXEGAHI.EXE");
  std::string cd = "cd '" + dir.string() + "' && ";
  if (std::system((cd + "./KXEGAHI.EXE --headless --script play.txt >/dev/null 2>&1").c_str()) !=
      0) {
    state.SkipWithError("the game could not be played");
    return;
  }
  fs::rename(dir / "saves/KXEGAHI-slot0.txt", dir / "hour.txt");
  std::ifstream in(dir / "hour.txt");
  std::string hour((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::mt19937 random(36);
  std::vector<uint32_t> moments;
  for (int i = 0; i < kTargets; ++i)
    moments.push_back(200 + random() % (ticks - 300));
  std::sort(moments.rbegin(), moments.rend());
  for (int i = 0; i < kTargets; ++i)
    std::ofstream(dir / ("target" + std::to_string(i) + ".txt"))
        << host::cut_run(hour, host::tick_time(moments[i]), "KXEGAHI");
  std::ofstream(dir / "drive.sh") << kDrive;

  for (auto _ : state) {
    std::string command = cd + "SNAPSHOTS=" + std::to_string(state.range(0)) +
                          " TARGETS=" + std::to_string(kTargets) +
                          " xvfb-run -a -s '-screen 0 1024x768x24' bash drive.sh >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
      state.SkipWithError("the window run failed");
  }
  std::ifstream times(dir / "times.txt");
  std::vector<double> loads, shown_at;
  for (double took, at; times >> took >> at;) {
    loads.push_back(took);
    shown_at.push_back(at);
  }
  if (loads.size() < size_t(kTargets) + 2) {
    state.SkipWithError("fewer loads than asked for");
  } else {
    std::vector<double> f4(loads.begin(), loads.begin() + kTargets);
    state.counters["p50_ms"] = percentile(f4, 0.5);
    state.counters["p95_ms"] = percentile(f4, 0.95);
    state.counters["max_ms"] = percentile(f4, 1.0);
    double held = shown_at.back() - shown_at[kTargets];
    state.counters["f8_steps_per_s"] =
        held > 0 ? double(loads.size() - kTargets - 1) * 1000.0 / held : 0;
  }
  std::ifstream pss(dir / "pss_kb.txt");
  double kb = 0;
  pss >> kb;
  state.counters["machine_mb"] = kb / 1024;
  fs::remove_all(dir);
}
BENCHMARK(BM_WindowLoads)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("snapshots")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
