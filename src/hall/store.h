// The hall's database: submissions wait in a queue table until a worker
// claims one (for a lease: a worker that dies loses its claim when the lease
// runs out), and a verified submission leaves one entry for each game its
// replay played (the best few of each program: entry_bound.h). Every write
// is one transaction; reads never wait behind a write.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hall/awards.h"

namespace hall {

struct Entry {
  int64_t id = 0, submission = 0;
  int game = 0; // the game's place in its run, from 0
  std::string program, name;
  int64_t score = 0, missions = 0, ticks = 0;
  bool finished = true, assisted = false;
  bool live = false;   // its run was streamed live and kept the game's pace
  int64_t created = 0; // seconds since 1970
  int64_t rank = 0;    // among the entries of its program, from 1
};

struct Submission {
  int64_t id = 0;
  std::string recording, given_name;
  bool live = false; // a live run that kept its live mark
};

struct NewSubmission {
  std::string hash, recording, given_name;
  std::string first_program; // as the recording check read it: what Watch starts
  std::string address;       // the submitter's
  int64_t ticks = 0;         // the recording's length: the work it queues
  bool live = false;         // an ended live run that kept its live mark
};

struct SubmissionStatus {
  int64_t id = 0;
  std::string state; // playing (a live run's), queued, verifying, verified, rejected
  int error_status = 0;
  std::string error;
  std::vector<Entry> entries;
  int64_t unlisted = 0; // games the replay played beyond the entries kept
};

// A live run as the database keeps it when servers share one: every line
// a server answered 200 for is in it, so that any server can take the
// run's next batch or show it to a watcher.
struct LiveRecord {
  int64_t id = 0;
  std::string token_hash, opening, first_program, address, given_name;
  int64_t started_ms = 0, last_batch_ms = 0; // the wall clock, ms since 1970
  int64_t through = 0, have = 0;
  bool live_mark = true, ended = false;
  int64_t submission = 0; // once ended and queued
  // As the replay of the server that took the last batch had it then.
  std::optional<int64_t> score, missions;
  int64_t games = 0;
};

class LiveStore {
public:
  virtual ~LiveStore() = default;
  // A new run (its id given by the database).
  virtual int64_t live_start(const LiveRecord &run) = 0;
  // The runs not ended that `address` started.
  virtual int64_t live_playing_at(const std::string &address) = 0;
  virtual std::optional<LiveRecord> live_record(int64_t id) = 0;
  virtual std::vector<std::string> live_lines(int64_t id, int64_t from, int64_t limit) = 0;
  // Writes the run's state as `after` and `lines` as its lines from
  // `have_before` on, in one transaction, if it still has `have_before`
  // lines and has not ended; false (nothing written) when another server
  // wrote first.
  virtual bool live_append(const LiveRecord &after, int64_t have_before,
                           const std::vector<std::string> &lines) = 0;
  // Ends the runs with no batch since `quiet_before_ms`; each is ended by
  // one call only, which returns it.
  virtual std::vector<int64_t> live_end_quiet(int64_t quiet_before_ms) = 0;
  virtual void live_entered(int64_t id, int64_t submission) = 0;
  // Removes the runs ended and queued whose last batch came before
  // `before_ms`, with their lines: their recordings are submissions now.
  virtual void live_forget(int64_t before_ms) = 0;
  // The runs not ended, oldest first (without their openings).
  virtual std::vector<LiveRecord> live_list() = 0;
};

class Store {
public:
  virtual ~Store() = default;
  // Where live runs are kept for every server, when servers share the
  // database; nullptr when each server keeps its own (SQLite: one server).
  virtual LiveStore *live() { return nullptr; }
  // The submission of a recording with this hash: a new one in the queue, or
  // the one already there (queued again if it was rejected for a fault of
  // the hall's, status 500; queued with this recording if it was a live
  // run's, playing). 0, and nothing stored, when its ticks would take the
  // ticks its address has queued or being verified over
  // `max_queued_ticks`.
  virtual int64_t enqueue(const NewSubmission &submission, int64_t max_queued_ticks,
                          int64_t now) = 0;
  // The oldest submission queued (and due) or whose lease has run out,
  // claimed by `worker` until now + lease.
  virtual std::optional<Submission> claim(const std::string &worker, int64_t now,
                                          int64_t lease) = 0;
  // A live run still played, as far as it came: its submission (by its
  // hash), made "playing" if new, which no worker claims, and its entries
  // for `entries` and `unlisted` (the games its replay saw end), written
  // when they are of more games than those it has and it is still
  // playing, so that two servers' replays of one run write each game once.
  // The submission's id.
  virtual int64_t enter_playing(const NewSubmission &submission, const std::vector<Entry> &entries,
                                int64_t unlisted, int64_t now) = 0;
  // Ends a claim with its entries (verified) or an error (rejected, and
  // any entries it had while it was played are removed). False when the
  // claim was no longer this worker's: nothing is written. `unlisted`: the
  // games played beyond `games`. Entries it has already (its games as they
  // ended while it was played) are written over, keeping their places.
  virtual bool complete(int64_t id, const std::string &worker, const std::vector<Entry> &games,
                        int64_t unlisted, int64_t now) = 0;
  virtual bool reject(int64_t id, const std::string &worker, int status,
                      const std::string &error) = 0;
  // A fault of the hall's, not the recording's: the claim goes back to the
  // queue, to be claimed again from `retry_at`.
  virtual bool release(int64_t id, const std::string &worker, int64_t retry_at) = 0;
  virtual std::optional<SubmissionStatus> status(int64_t id) = 0;
  // The best entries of a program, best first, ranked.
  virtual std::vector<Entry> best(const std::string &program, int limit) = 0;
  virtual std::vector<std::string> programs() = 0;
  virtual std::optional<std::string> recording(int64_t id) = 0;
  // The first program the recording starts, as checked when it came ("" for
  // submissions stored before it was kept).
  virtual std::optional<std::string> first_program(int64_t id) = 0;

  // Achievements and splits (awards.h), in a table each: a verified run's,
  // written once its entries are (again on a second verification); a run's;
  // all of them.
  virtual void save_awards(int64_t id, const std::vector<Award> &awards,
                           const std::vector<RunSplit> &splits) = 0;
  virtual std::vector<Award> awards(std::optional<int64_t> id) = 0;
  virtual std::vector<RunSplit> splits(std::optional<int64_t> id) = 0;
};

// "sqlite:PATH" or "postgresql://..."; throws std::runtime_error with the
// reason when the database cannot be opened.
std::unique_ptr<Store> open_store(const std::string &url);
std::unique_ptr<Store> open_sqlite_store(const std::string &path);
std::unique_ptr<Store> open_postgres_store(const std::string &url);

} // namespace hall
