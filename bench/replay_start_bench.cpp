// How long the hall takes to start a replay's child while it holds a large
// heap, as a server with many live runs does: the call returns once the
// child is started (for a fork: made; for a vfork: running its program).
// The program here is /bin/true, so that only the start is timed; its wait
// is left out.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "hall/replay.h"
#include "hall/replay_folder.h"

namespace {

void BM_ReplayChildStart(benchmark::State &state) {
  // Touched, so that its pages are mapped as a busy server's are.
  std::vector<char> heap(static_cast<size_t>(state.range(0)) << 20, 1);
  for (size_t i = 0; i < heap.size(); i += 4096)
    heap[i] = static_cast<char>(i);
  hall::ReplayFolder folder;
  std::error_code error;
  std::filesystem::create_symlink("/bin/true", folder.path() + "/TRUE.EXE", error);
  if (folder.path().empty() || error) {
    state.SkipWithError("no replay folder");
    return;
  }
  hall::ReplayLimits limits;
  for (auto _ : state) {
    pid_t pid = hall::start_replay_child(folder.path(), "TRUE", {}, 10, limits, -1);
    state.PauseTiming();
    if (pid < 0)
      state.SkipWithError("no child");
    else
      waitpid(pid, nullptr, 0);
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(heap.data());
}
BENCHMARK(BM_ReplayChildStart)->Arg(0)->Arg(256)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
