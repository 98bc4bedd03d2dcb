// One live run as the hall holds it: the recording's opening, the lines
// that came in batches after it, how far the game has come, and whether it
// keeps its live mark. Batches are taken here, under the caller's lock:
// a batch sent again is taken once, a gap is refused, and every line is
// read by the script reader before it is kept.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hall {

// Ticks of the timer a second: 1193182 / 65536.
constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
// How far ahead of the hall's clock a batch may say the game is before the
// run loses its live mark.
constexpr std::chrono::seconds kLiveAllowance{2};

struct LiveBatch {
  int64_t seq = 0;     // the lines the sender believes the hall has
  int64_t through = 0; // the tick the game has reached
  std::string body;    // the next lines of the recording
};

struct BatchAnswer {
  int status = 200;  // 200, 409 (a gap: send from `have`), 410 (ended), 413, 422
  std::string error; // for 413 and 422
  int64_t have = 0;  // the lines the hall has after it
  bool ended = false;
  int64_t submission = 0; // the ended run's, in the queue
};

class LiveRun {
public:
  using Clock = std::chrono::steady_clock;
  LiveRun(std::string opening, std::string first_program, Clock::time_point started)
      : opening_(std::move(opening)), program_(std::move(first_program)), bytes_(opening_.size()),
        started_(started), last_batch_(started) {}

  // Takes a batch that arrived at `now`.
  BatchAnswer take(const LiveBatch &batch, Clock::time_point now);
  // The most a run's recording may hold, as an upload's body (413 past it).
  void set_max_bytes(size_t bytes) { max_bytes_ = bytes; }
  // Ends the run (its `quit` came, or it went quiet): no batch is taken after.
  void end() { ended_ = true; }
  // The run as a database kept it: its lines so far and its state.
  void restore(std::vector<std::string> lines, int64_t through, bool live_mark, bool ended,
               Clock::time_point last_batch);

  const std::string &opening() const { return opening_; }
  const std::string &program() const { return program_; }
  const std::vector<std::string> &lines() const { return lines_; }
  int64_t have() const { return static_cast<int64_t>(lines_.size()); }
  int64_t through() const { return through_; }
  bool ended() const { return ended_; }
  // Streamed from power on, with no note of a load, a rewind or a
  // take-over, and never ahead of the hall's clock.
  bool live_mark() const { return live_mark_; }
  Clock::time_point last_batch() const { return last_batch_; }
  Clock::time_point started() const { return started_; }
  // The whole recording as it stands: the opening and every line.
  std::string recording() const;

private:
  std::string opening_, program_;
  std::vector<std::string> lines_;
  std::string last_timed_line_; // where the next batch's ticks go on from
  int64_t through_ = 0;
  bool through_said_ = false;               // a batch has said how far the game came
  size_t bytes_ = 0, max_bytes_ = SIZE_MAX; // the recording's, as it stands
  Clock::time_point started_, last_batch_;
  bool ended_ = false, live_mark_ = true;
};

// Whether a batch through `through` arriving `elapsed` after the run's start
// came too early for a game played at its own pace.
bool ahead_of_clock(int64_t through, LiveRun::Clock::duration elapsed);

// The lines of a batch's body: '\r' before the end taken off, blank lines
// left out.
std::vector<std::string> batch_lines(const std::string &body);

} // namespace hall
