// A submitted recording replayed headless by the hall's own programs, in a
// child process of its own: a temporary folder it owns as its current
// folder, no standard input, a bare environment, and limits on CPU time (in
// proportion to the recording's ticks), address space, file size and core
// files; killed when it runs over. What it played comes back from its games
// log.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "hall/recording_check.h"
#include "hall/store.h"

namespace hall {

struct ReplayLimits {
  // A tick takes about 0.1 ms of CPU; the limit leaves ten times that.
  double seconds_per_tick = 0.001; // CPU time a tick of the recording may take
  double base_seconds = 5;         // besides: start-up, the minute a stuck run waits
  unsigned long address_space = 1ul << 30;
  unsigned long file_size = 16ul << 20;
};

struct ReplayResult {
  int status = 0; // 0 when it played, else the HTTP status of the failure
  // The failure is the hall's (no folder, no process, no program, the hall
  // stopping), not the recording's: it is verified again later.
  bool hall_fault = false;
  std::string error;
  std::vector<Entry> games;
  // Its logs of unlocks and splits, as the replay wrote them (awards.h
  // reads them).
  std::string achievements_log, splits_log;
};

// CPU seconds a recording of `ticks` may take.
unsigned long cpu_seconds(const ReplayLimits &limits, uint32_t ticks);

ReplayResult replay(const std::string &programs_dir, const CheckedRecording &recording,
                    const ReplayLimits &limits);

// For a replay that runs alongside the hall (a live run's): starts
// `program` in `folder` as replay() does, under the same limits, with
// `channel` as its descriptor 3. Its pid (the leader of its own process
// group), or -1.
pid_t start_replay_child(const std::string &folder, const std::string &program,
                         const std::vector<std::string> &args, unsigned long cpu,
                         const ReplayLimits &limits, int channel);
// The hall's programs, as a replay's folder holds them.
bool link_replay_programs(const std::string &dir, const std::string &folder);
// At most the first `limit` bytes of a file a replay wrote ("" when none).
std::string read_replay_output(const std::string &path, size_t limit);

// The build the programs in `dir` record, read from a short run of
// KXSTART.EXE; "" when it cannot be read.
std::string programs_build(const std::string &dir);

} // namespace hall
