// The live runs a server holds: started, fed batch by batch under their
// token, watched by long polls, and ended by their `quit` or by going
// quiet; an ended run is handed to `enter`, which puts it in the queue to
// be verified as an upload is.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hall/live_replay.h"
#include "hall/live_run.h"
#include "hall/lockstep_results.h"
#include "hall/store.h"

namespace hall {

struct LiveConfig {
  int runs_per_address = 8;            // live runs one address plays at once
  int runs_per_server = 2000;          // live runs this server takes batches of at once
  size_t max_batch = 256u << 10;       // bytes in one batch
  size_t max_run = 8u << 20;           // bytes in a run's recording, as in an upload
  double batches_per_second = 10;      // per run, on average
  double batch_burst = 20;             // per run, at once
  std::chrono::seconds quiet{60};      // without a batch: the run is ended
  std::chrono::seconds kept{600};      // an ended run stays watchable this long
  size_t max_lines_per_answer = 10000; // a watcher far behind gets the rest next
  size_t max_answer_bytes = 64u << 10; // of lines (at least one), the same
};

// A run being played, as the hall lists it.
struct LiveRunSummary {
  int64_t id = 0;
  std::string program, name;       // the name given at its start, if any
  int64_t through = 0;             // game time, in ticks
  std::optional<int64_t> score;    // so far, once the hall's replay has told it
  std::optional<int64_t> missions; // of the game in play (or the last one), the same
  int64_t games = 0;               // games ended so far, as the replay saw them (entered)
  int watchers = 0;                // long polls waiting on it now
  bool live_mark = true;
};

// What the hall keeps of an ended run (or of one still played, as far as
// it came).
struct EndedLiveRun {
  int64_t id = 0;
  std::string recording, first_program, address, token_hash, given_name;
  bool live_mark = false;
};

class LiveRuns {
public:
  using Clock = LiveRun::Clock;
  using Wake = std::function<void()>;
  // `enter` queues an ended run and returns its submission's id (0: none).
  // With `shared`, every run and line is in the database that servers
  // share: this server holds a run's state only while it takes its
  // batches, writes each batch before its 200, and reads watchers' lines
  // from the database.
  LiveRuns(LiveConfig config, std::function<int64_t(const EndedLiveRun &)> enter,
           LiveStore *shared = nullptr)
      : config_(config), enter_(std::move(enter)), shared_(shared) {}

  // Each run started (or, shared, taken over) from now on is replayed in
  // step with its batches by what `start` gives for its opening (nullptr:
  // not replayed). Each time its replay has seen more games end, they go
  // to `enter_games` with the recording so far, to be entered at once; the
  // games it played to the end go to `results` for the run's submission.
  using ReplayStarter = std::function<std::unique_ptr<LiveReplay>(const std::string &opening)>;
  using GamesEnterer =
      std::function<void(const EndedLiveRun &so_far, const std::vector<Entry> &games)>;
  void replay_with(ReplayStarter start, LockstepResults *results, GamesEnterer enter_games) {
    start_replay_ = std::move(start);
    results_ = results;
    enter_games_ = std::move(enter_games);
  }

  // Whether another server may append: a watcher then looks again for
  // lines every `kSharedPoll`, besides being woken by this server's
  // batches.
  bool shared() const { return shared_ != nullptr; }
  static constexpr std::chrono::milliseconds kSharedPoll{250};

  struct Started {
    int status = 201; // or 429: the address, or the server, plays enough runs already
    int64_t id = 0;
    std::string token, error;
  };
  // A run whose opening was checked.
  // `given_name`: for games whose name entry leaves none.
  Started start(const std::string &opening, const std::string &first_program,
                const std::string &address, const std::string &given_name, Clock::time_point now);

  // 404 for no such run, 403 for another token, 413 past the size of a
  // batch, 429 past the batches a second; else the run's own answer.
  BatchAnswer batch(int64_t id, const std::string &token, const LiveBatch &batch,
                    Clock::time_point now);

  // The run's answer to a watcher from line `from` as JSON; 404 when there
  // is no such run, 409 when `from` is past what it has. `ready` tells
  // whether there is anything to wait for: lines from `from`, the game
  // past `through` (when the watcher gave the tick it has), or its end.
  int lines_json(int64_t id, int64_t from, std::string &json, bool &ready,
                 std::optional<int64_t> through = std::nullopt);
  // `wake` runs once lines past `from` come, the game passes `through`
  // (when given), or the run ends (at once when it already has). A
  // watcher counts as one while it waits.
  void wait(int64_t id, int64_t from, Wake wake, std::optional<int64_t> through = std::nullopt);
  void stop_waiting(int64_t id);

  // The runs being played, and the same as JSON.
  std::vector<LiveRunSummary> list();
  std::string list_json();
  // Ends the runs quiet for longer than `quiet`, and forgets those ended
  // longer than `kept` ago.
  void sweep(Clock::time_point now);

private:
  // A run's replay in step, and what it said.
  struct InStep {
    std::unique_ptr<LiveReplay> replay; // until it has played out
    bool started = false;               // a replay was started (or could not be)
    int64_t fed = 0;                    // the run's lines given to it
    std::optional<LiveProgress> progress;
    int64_t games = 0;         // ended so far, as it saw them
    int64_t games_entered = 0; // of those, handed to enter_games_
    // Once the replay has played out: what it played (unless it failed),
    // until handed to the run's verification.
    bool played_out = false, handed = false;
    std::optional<ReplayResult> played;
  };
  // A long poll parked on a run, and what it waits for.
  struct Waiter {
    int64_t from = 0;
    std::optional<int64_t> through;
    Wake wake;
    // What a watcher from line `from`, at tick `through` if given, waits
    // for: lines past it, the run's end, or the game past its tick.
    static bool news(int64_t from, std::optional<int64_t> through, int64_t have, bool ended,
                     int64_t run_through) {
      return have > from || ended || (through && run_through > *through);
    }
    bool news(const LiveRun &run) const {
      return news(from, through, run.have(), run.ended(), run.through());
    }
  };
  struct Held {
    Held(LiveRun r, std::string hash, std::string from)
        : run(std::move(r)), token_hash(std::move(hash)), address(std::move(from)) {}
    LiveRun run;
    std::string token_hash, address, given_name;
    std::vector<Waiter> waiters;
    int watchers = 0;
    double tokens = 0;
    Clock::time_point bucket_at, ended_at;
    int64_t submission = 0; // once ended and queued
    InStep step;
  };
  // The games a replay saw end since they were last entered.
  struct GamesToEnter {
    EndedLiveRun so_far;
    std::vector<Entry> games;
  };
  // What the run's replay said since the last look. Under mutex_.
  void look_at_replay(Held &held, Clock::time_point now);
  // The run's lines the replay has not had yet, and how far they reach.
  void feed_replay(Held &held, Clock::time_point now);
  // The run has ended: its replay plays out, or stops.
  void end_replay(InStep &step, Clock::time_point now);
  // The games ended since the last call, if any. Under mutex_.
  void games_to_enter(int64_t id, Held &held, std::vector<GamesToEnter> &out);
  void enter_games(const std::vector<GamesToEnter> &games);
  static void summarize(const InStep &step, LiveRunSummary &run);
  // The games played, to the run's verification, once both are known.
  void hand_games(Held &held);
  // Whether an answer to a watcher holding `lines` (`bytes` long) takes
  // `line` too: within max_answer_bytes, and always one.
  bool fits(const std::vector<std::string> &lines, size_t bytes, const std::string &line) const;
  std::vector<Wake> wake_all(Held &held);
  // The waiters whose news has come, taken off the run.
  std::vector<Wake> wake_ready(Held &held);
  EndedLiveRun ended(int64_t id, Held &held);
  void entered(int64_t id, int64_t submission);
  // The run `id`, from memory or (shared) from the database; nullptr when
  // there is none. A run read from the database goes on with the replay
  // `carried` (of this server's copy that was behind), or one of its own,
  // which catches up at once. Under mutex_.
  Held *find(int64_t id, std::optional<InStep> carried = std::nullopt);
  LiveRecord record_of(int64_t id, const Held &held) const;
  // What a batch leaves to do once the lock is let go.
  struct Taken {
    std::vector<Wake> waiters;
    std::optional<EndedLiveRun> to_enter;
    std::vector<GamesToEnter> games;
    bool stale = false; // (shared) this server's copy was behind the database
  };
  BatchAnswer take(int64_t id, const std::string &token, const LiveBatch &batch,
                   Clock::time_point now, Taken &taken, std::optional<InStep> carried);
  void sweep_shared(Clock::time_point now);

  LiveConfig config_;
  std::function<int64_t(const EndedLiveRun &)> enter_;
  LiveStore *shared_;
  ReplayStarter start_replay_;
  LockstepResults *results_ = nullptr;
  GamesEnterer enter_games_;
  std::mutex mutex_;
  std::map<int64_t, std::unique_ptr<Held>> runs_;
  int64_t next_id_ = 1;
};

} // namespace hall
