// A live run's replay, kept in step with the run as it is played: the
// hall's own program, in a child process under an upload's limits, plays
// the recording as far as the hall has its lines and waits there for the
// next batch. What it has played so far comes back as it goes: the score
// and missions of the game in play, and each game as it ends (its games
// log).
//
// The child reads its recording from a file in its folder, which grows by
// each batch's lines (captures left out, as in an upload's replay), and a
// socket (its descriptor 3) on which the hall says how far the file's lines
// reach; the child answers on it with the game so far each time it waits.
// A program the run starts in place of another takes both on.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hall/recording_check.h"
#include "hall/replay.h"
#include "hall/replay_folder.h"
#include "hall/store.h"

namespace hall {

// The game in play as the replay last told it.
struct LiveProgress {
  int64_t tick = 0;
  long score = 0, missions = 0;
  bool playing = false, over = false;
};

class LiveReplay {
public:
  using Clock = std::chrono::steady_clock;
  // Starts the replay of a run whose opening was checked (`opening`);
  // nullptr when the hall cannot (no folder, no process).
  static std::unique_ptr<LiveReplay> start(const std::string &programs_dir,
                                           const CheckedRecording &opening,
                                           const ReplayLimits &limits);
  LiveReplay(const LiveReplay &) = delete;
  // Stops the child if it still runs; its folder goes.
  ~LiveReplay();

  // The run's next lines, and the tick they reach: written, then told.
  void feed(const std::vector<std::string> &lines, int64_t through);
  // The run has ended: its recording is whole. The replay plays it out,
  // and is stopped if it has not within its time.
  void end(Clock::time_point now);
  // Takes in what the replay said since the last look, without waiting.
  void look(Clock::time_point now);

  const std::optional<LiveProgress> &progress() const { return progress_; }
  // The games the replay has seen end, as its games log wrote them.
  const std::vector<Entry> &games() const { return games_; }
  // Once it has finished: its games and its logs of unlocks and splits, as
  // an upload's replay gives them.
  ReplayResult played() const;
  // The child has ended; `failed` when not as a replay that played ends.
  bool finished() const { return pid_ < 0; }
  bool failed() const { return failed_; }
  // The process ends without unwinding: the child killed, the folder gone.
  void abandon() const;

private:
  LiveReplay() = default;
  void tell();
  void read_progress();
  void read_games();
  void stop();

  ReplayFolder folder_;
  pid_t pid_ = -1;
  int channel_ = -1; // the hall's end of the socket
  size_t bytes_ = 0; // of the script written
  int64_t known_ticks_ = 0;
  bool told_ = true;    // the child is told `bytes_` and `known_ticks_`
  std::string unsent_;  // of the last notice
  bool ended_ = false;  // the script is whole
  bool shut_ = false;   // and the child is told so
  bool failed_ = false; // killed, or ended with a failure
  std::optional<Clock::time_point> deadline_;
  unsigned long cpu_ = 0;
  size_t max_log_ = 0; // bytes read of a log, the most a replay may write
  std::string said_;   // what the child said, not yet a whole line
  size_t games_read_ = 0;
  std::optional<LiveProgress> progress_;
  std::vector<Entry> games_;
};

// The hall is stopping and ends its process without unwinding: every live
// replay's child is stopped and its folder removed.
void stop_live_replays();

} // namespace hall
