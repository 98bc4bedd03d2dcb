/*
 * Keeps the hall's live runs in a map keyed by id under one mutex; each Held pairs a LiveRun with
 * its token hash, address, rate bucket, waiting watchers and replay state. Batches go batch →
 * take, which rate-limits, hands the batch to LiveRun::take, feeds new lines to the run's
 * LiveReplay and collects the waiters to wake and the games or ended runs to enter; those
 * callbacks and wakes run after the lock is released. With a shared database the map is only a
 * cache: find loads runs on demand, each accepted batch is appended to the database before it is
 * answered, a stale answer is retried once from the database, and sweep_shared drops quiet or
 * played-out copies and ends quiet runs. Without one, sweep ends quiet runs and erases them after
 * config_.kept.
 */
#include "hall/live_runs.h"

#include <algorithm>
#include <cstdio>

#include "hall/live_token.h"
#include "hall/page.h"

namespace hall {

namespace {

// The wall clock of a moment of the steady clock, in ms since 1970: what a
// database shared by servers keeps.
int64_t wall_ms(LiveRun::Clock::time_point t) {
  // Shifts the system clock's now back by how long ago `t` was on the steady clock: a point 5 s
  // ago becomes the wall time of 5 s ago.
  auto wall = std::chrono::system_clock::now() - (LiveRun::Clock::now() - t);
  return std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count();
}

LiveRun::Clock::time_point steady_of(int64_t ms) {
  // The inverse of wall_ms: a stamp 3000 ms before the wall clock's now becomes the steady clock's
  // now minus 3 s.
  auto since = std::chrono::system_clock::now().time_since_epoch() - std::chrono::milliseconds(ms);
  return LiveRun::Clock::now() - std::chrono::duration_cast<LiveRun::Clock::duration>(since);
}

std::string lines_answer(int64_t id, const std::string &program, const std::string &opening,
                         const std::vector<std::string> &lines, int64_t from, int64_t have,
                         int64_t through, bool ended, bool live_mark, int64_t submission) {
  std::string json =
      "{\"id\":" + std::to_string(id) + ",\"program\":" + json_string(program) + ",\"opening\":[";
  bool first = true;
  // The opening goes through batch_lines, so its blank lines are dropped and its '\r's are
  // stripped.
  for (const std::string &line : batch_lines(opening)) {
    json += first ? "" : ",";
    json += json_string(line);
    first = false;
  }
  json += "],\"lines\":[";
  for (size_t i = 0; i < lines.size(); ++i) {
    json += i == 0 ? "" : ",";
    json += json_string(lines[i]);
  }
  // `ended` is only true in the answer that reaches the last line: with have 100, from 40 and 50
  // lines sent, next is 90 and `ended` stays false even if the run has ended.
  int64_t next = from + static_cast<int64_t>(lines.size());
  json += "],\"next\":" + std::to_string(next) + ",\"through\":" + std::to_string(through) +
          ",\"ended\":" + (ended && next == have ? "true" : "false") +
          ",\"live\":" + (live_mark ? "true" : "false");
  if (submission)
    json += ",\"run\":\"/api/runs/" + std::to_string(submission) + "\"";
  return json + "}";
}

} // namespace

LiveRuns::Started LiveRuns::start(const std::string &opening, const std::string &first_program,
                                  const std::string &address, const std::string &given_name,
                                  Clock::time_point now) {
  std::string token = make_live_token();
  if (token.empty())
    throw std::runtime_error("no random bytes for a live run's token");
  // Started before the lock: starting a process takes time that batches
  // would wait for. Dropped again when the run is refused.
  std::unique_ptr<LiveReplay> replay = start_replay_ ? start_replay_(opening) : nullptr;
  std::lock_guard lock(mutex_);
  int64_t playing = 0, here = 0;
  // `here` counts this server's unended runs; the per-address count is taken from the map only
  // without a database.
  for (const auto &[id, held] : runs_) {
    here += !held->run.ended();
    playing += !shared_ && !held->run.ended() && held->address == address;
  }
  if (shared_)
    playing = shared_->live_playing_at(address);
  // Each run here holds a replay: many addresses together are bounded too.
  if (here >= config_.runs_per_server)
    return {429, 0, "", "this hall plays enough live runs already"};
  if (playing >= config_.runs_per_address)
    return {429, 0, "", "this address plays enough live runs already"};
  auto held =
      std::make_unique<Held>(LiveRun(opening, first_program, now), live_token_hash(token), address);
  held->given_name = given_name;
  held->run.set_max_bytes(config_.max_run);
  // The rate bucket starts full, so a new run may send config_.batch_burst batches at once.
  held->tokens = config_.batch_burst;
  held->bucket_at = now;
  held->step.replay = std::move(replay);
  // Set even when no replay could start, so take's catch-up start never tries again for a run that
  // started here.
  held->step.started = true;
  // With a database, the id comes from live_start; record_of gets 0 since the id is not known yet.
  int64_t id = shared_ ? shared_->live_start(record_of(0, *held)) : next_id_++;
  runs_[id] = std::move(held);
  return {201, id, token, ""};
}

LiveRecord LiveRuns::record_of(int64_t id, const Held &held) const {
  LiveRecord r;
  r.id = id;
  r.token_hash = held.token_hash;
  r.opening = held.run.opening();
  r.first_program = held.run.program();
  r.address = held.address;
  r.given_name = held.given_name;
  r.started_ms = wall_ms(held.run.started());
  r.last_batch_ms = wall_ms(held.run.last_batch());
  r.through = held.run.through();
  r.have = held.run.have();
  r.live_mark = held.run.live_mark();
  r.ended = held.run.ended();
  r.submission = held.submission;
  // Score and missions are filled only once the replay has reported progress.
  if (held.step.progress) {
    r.score = held.step.progress->score;
    r.missions = held.step.progress->missions;
  }
  r.games = held.step.games;
  return r;
}

void LiveRuns::look_at_replay(Held &held, Clock::time_point now) {
  InStep &step = held.step;
  if (!step.replay)
    return;
  step.replay->look(now);
  // The last known progress is kept while the replay has no word.
  if (step.replay->progress())
    step.progress = step.replay->progress();
  step.games = static_cast<int64_t>(step.replay->games().size());
  // Played out: its folder and its process go.
  if (step.replay->finished() && held.run.ended()) {
    step.played_out = true;
    if (!step.replay->failed() && results_)
      step.played = step.replay->played();
    // Resetting destroys the LiveReplay, which stops its child and removes its folder.
    step.replay.reset();
    // Hands the result now if the submission is already known; otherwise entered() does it.
    hand_games(held);
  }
}

void LiveRuns::feed_replay(Held &held, Clock::time_point now) {
  look_at_replay(held, now);
  InStep &step = held.step;
  if (!step.replay)
    return;
  const std::vector<std::string> &lines = held.run.lines();
  // step.fed lines were already written; min keeps the start within the lines if a carried step
  // had fed more.
  std::vector<std::string> fresh(lines.begin() + std::min(step.fed, held.run.have()), lines.end());
  step.replay->feed(fresh, held.run.through());
  step.fed = std::max(step.fed, held.run.have());
  // Called again on each later feed; LiveReplay::end ignores every call after the first.
  if (held.run.ended())
    end_replay(held.step, now);
}

void LiveRuns::end_replay(InStep &step, Clock::time_point now) {
  if (!step.replay)
    return;
  // Played out for the verification in this process; with none to take
  // it (no workers here), it stops now.
  if (results_) {
    // The replay then plays out under the deadline end() sets, and is stopped if it runs past it.
    step.replay->end(now);
  } else {
    // Without results_, nothing could take the result: played_out is set with no `played`, and
    // hand_games never runs.
    step.replay.reset();
    step.played_out = true;
  }
}

void LiveRuns::games_to_enter(int64_t id, Held &held, std::vector<GamesToEnter> &out) {
  // An ended run's games are its verification's to enter.
  InStep &step = held.step;
  // Only while the run is being played: once it ends, its games are its verification's to enter.
  if (!enter_games_ || !step.replay || held.run.ended())
    return;
  const std::vector<Entry> &games = step.replay->games();
  if (static_cast<int64_t>(games.size()) <= step.games_entered)
    return;
  step.games_entered = static_cast<int64_t>(games.size());
  // The whole list goes each time, so games whose entry threw are sent again with the next new
  // game.
  out.push_back({ended(id, held), games});
}

void LiveRuns::enter_games(const std::vector<GamesToEnter> &games) {
  for (const GamesToEnter &g : games) {
    try {
      enter_games_(g.so_far, g.games);
    } catch (const std::exception &e) {
      // Entered with the next game, or by the run's verification.
      std::fprintf(stderr, "kxhall: live run %lld: its games are not entered yet: %s\n",
                   static_cast<long long>(g.so_far.id), e.what());
    }
  }
}

void LiveRuns::summarize(const InStep &step, LiveRunSummary &run) {
  if (step.progress) {
    run.score = step.progress->score;
    run.missions = step.progress->missions;
  }
  run.games = step.games;
}

void LiveRuns::hand_games(Held &held) {
  InStep &step = held.step;
  // Called from both look_at_replay and entered; whichever comes last (played out, submission
  // known) hands the result, and `handed` keeps it to once.
  if (!results_ || !step.played_out || step.handed || !held.submission)
    return;
  step.handed = true;
  // No result (a failed replay) drops the submission.
  if (step.played)
    results_->give(held.submission, std::move(*step.played));
  else
    results_->drop(held.submission);
}

LiveRuns::Held *LiveRuns::find(int64_t id, std::optional<InStep> carried) {
  auto it = runs_.find(id);
  // A run held here is returned as is; otherwise, with a database, it is rebuilt from its record
  // and stored lines.
  if (it != runs_.end())
    return it->second.get();
  if (!shared_)
    return nullptr;
  std::optional<LiveRecord> r = shared_->live_record(id);
  if (!r)
    return nullptr;
  auto held = std::make_unique<Held>(
      LiveRun(r->opening, r->first_program, steady_of(r->started_ms)), r->token_hash, r->address);
  held->run.restore(shared_->live_lines(id, 0, r->have), r->through, r->live_mark, r->ended,
                    steady_of(r->last_batch_ms));
  held->given_name = r->given_name;
  held->run.set_max_bytes(config_.max_run);
  held->submission = r->submission;
  // A run loaded from the database gets a full rate bucket stamped now.
  held->tokens = config_.batch_burst;
  held->bucket_at = Clock::now();
  if (carried)
    held->step = std::move(*carried);
  return (runs_[id] = std::move(held)).get();
}

std::vector<LiveRuns::Wake> LiveRuns::wake_all(Held &held) {
  std::vector<Wake> waiters;
  for (Waiter &waiter : held.waiters)
    waiters.push_back(std::move(waiter.wake));
  held.waiters.clear();
  return waiters;
}

std::vector<LiveRuns::Wake> LiveRuns::wake_ready(Held &held) {
  std::vector<Wake> woken;
  // Waiters with no news go first and those with news to the tail, which is moved out and erased.
  auto still = std::partition(held.waiters.begin(), held.waiters.end(),
                              [&](const Waiter &w) { return !w.news(held.run); });
  for (auto it = still; it != held.waiters.end(); ++it)
    woken.push_back(std::move(it->wake));
  held.waiters.erase(still, held.waiters.end());
  return woken;
}

void LiveRuns::entered(int64_t id, int64_t submission) {
  // The database is written before taking the lock.
  if (shared_)
    shared_->live_entered(id, submission);
  std::lock_guard lock(mutex_);
  auto it = runs_.find(id);
  if (it == runs_.end())
    return;
  Held &held = *it->second;
  held.submission = submission;
  // A run with no replay that never played out has no result to expect.
  if (results_ && submission && (held.step.replay || held.step.played_out)) {
    results_->expect(submission);
    hand_games(held);
  }
}

EndedLiveRun LiveRuns::ended(int64_t id, Held &held) {
  return {id,
          held.run.recording(),
          held.run.program(),
          held.address,
          held.token_hash,
          held.given_name,
          held.run.live_mark()};
}

BatchAnswer LiveRuns::take(int64_t id, const std::string &token, const LiveBatch &batch,
                           Clock::time_point now, Taken &taken, std::optional<InStep> carried) {
  Held *found = find(id, std::move(carried));
  if (!found)
    return {404, "no such live run", 0};
  Held &held = *found;
  // The token is checked before the size and rate checks, so a wrong token never spends the run's
  // bucket.
  if (!live_token_matches(token, held.token_hash))
    return {403, "not this run's token", 0};
  if (batch.body.size() > config_.max_batch)
    return {413, "a batch is at most " + std::to_string(config_.max_batch) + " bytes",
            held.run.have()};
  // A token bucket: at 2 a second with a burst of 10, 0.5 tokens and 0.3 s later give 0.5 + 0.6 =
  // 1.1, so the batch is taken and 0.1 is left.
  double refill =
      std::chrono::duration<double>(now - held.bucket_at).count() * config_.batches_per_second;
  held.tokens = std::min(config_.batch_burst, held.tokens + refill);
  held.bucket_at = now;
  if (held.tokens < 1)
    return {429, "too many batches: slow down", held.run.have()};
  held.tokens -= 1;
  bool was_ended = held.run.ended();
  // `had` and `was_ended`, taken before take, give the new lines to append and whether this batch
  // ended the run.
  int64_t had = held.run.have();
  BatchAnswer answer = held.run.take(batch, now);
  if (shared_) {
    // What this server holds may be behind another's writes: a gap or an
    // end is checked against the database before it is answered.
    if (answer.status == 409 || answer.status == 410) {
      taken.stale = true;
      return answer;
    }
    // Written before the 200: a server killed after it loses nothing.
    // The score so far goes with it, for the other servers' lists.
    if (answer.status == 200 && !was_ended) {
      look_at_replay(held, now);
      // The lines from `had` on are those this batch added; a pure resend appends none.
      std::vector<std::string> fresh(held.run.lines().begin() + had, held.run.lines().end());
      bool written = false;
      try {
        written = shared_->live_append(record_of(id, held), had, fresh);
      } catch (...) {
        // The copy is dropped on a database error so the next request reloads it from the
        // database; the exception goes on to the caller.
        runs_.erase(id);
        throw;
      }
      if (!written) {
        taken.stale = true;
        return answer;
      }
    }
  }
  if (answer.status == 200) {
    // A run taken over from another server is replayed here from its
    // first line: the replay catches up at once.
    if (!held.step.started && start_replay_ && !was_ended) {
      held.step.started = true;
      held.step.replay = start_replay_(held.run.opening());
    }
    feed_replay(held, now);
    games_to_enter(id, held, taken.games);
  }
  answer.ended = held.run.ended();
  answer.submission = held.submission;
  // A batch that only moves `through` wakes those who wait for it.
  taken.waiters = wake_ready(held);
  // Entered only on the batch that ended the run, not on its resends.
  if (held.run.ended() && !was_ended) {
    held.ended_at = now;
    taken.to_enter = ended(id, held);
  }
  return answer;
}

BatchAnswer LiveRuns::batch(int64_t id, const std::string &token, const LiveBatch &batch,
                            Clock::time_point now) {
  Taken taken;
  BatchAnswer answer;
  {
    std::lock_guard lock(mutex_);
    answer = take(id, token, batch, now, taken, std::nullopt);
    if (taken.stale) {
      // Once more from the database's state; the replay goes on from where
      // this server's copy had it.
      std::optional<InStep> carried;
      // The replay state is moved out of the stale copy so erasing it does not kill the replay.
      if (auto it = runs_.find(id); it != runs_.end())
        carried = std::move(it->second->step);
      runs_.erase(id);
      taken = Taken();
      // find reloads the run from the database because it was erased just before.
      answer = take(id, token, batch, now, taken, std::move(carried));
      // A gap or an end read from the database stands; a write that lost
      // to another server's again is told to come back.
      if (taken.stale && answer.status == 200) {
        runs_.erase(id);
        answer.status = 503;
        answer.error = "another server wrote this run at the same time: send it again";
      }
    }
  }
  // Entering games and runs and waking watchers happen outside the lock, since these may call back
  // into LiveRuns.
  enter_games(taken.games);
  if (taken.to_enter) {
    // enter_ returns the submission's id, which entered() records and which the answer carries.
    answer.submission = enter_(*taken.to_enter);
    entered(id, answer.submission);
  }
  for (Wake &wake : taken.waiters)
    wake();
  return answer;
}

int LiveRuns::lines_json(int64_t id, int64_t from, std::string &json, bool &ready,
                         std::optional<int64_t> through) {
  auto past = [&](int64_t have) {
    json =
        "{\"error\":\"from is past the lines the run has\",\"have\":" + std::to_string(have) + "}";
    return 409;
  };
  if (shared_) {
    std::optional<LiveRecord> r = shared_->live_record(id);
    if (!r)
      return 404;
    if (from < 0 || from > r->have)
      return past(r->have);
    ready = Waiter::news(from, through, r->have, r->ended, r->through);
    // Capped at config_.max_lines_per_answer lines.
    int64_t count = std::min<int64_t>(r->have - from, config_.max_lines_per_answer);
    // Read a few at a time: a run's lines may be large, an answer is not.
    std::vector<std::string> lines;
    size_t bytes = 0;
    // Read 64 at a time: 150 lines take 64, 64 and 22; an empty read or a line that does not fit
    // stops the loop.
    for (bool full = false; !full && static_cast<int64_t>(lines.size()) < count;) {
      int64_t at = from + static_cast<int64_t>(lines.size());
      std::vector<std::string> some =
          shared_->live_lines(id, at, std::min<int64_t>(count - (at - from), 64));
      full = some.empty();
      for (std::string &line : some) {
        if ((full = !fits(lines, bytes, line)))
          break;
        bytes += line.size();
        lines.push_back(std::move(line));
      }
    }
    json = lines_answer(id, r->first_program, r->opening, lines, from, r->have, r->through,
                        r->ended, r->live_mark, r->submission);
    return 200;
  }
  std::vector<std::string> lines;
  std::string program, opening;
  int64_t have, run_through, submission;
  bool ended, live_mark;
  {
    std::lock_guard lock(mutex_);
    auto it = runs_.find(id);
    if (it == runs_.end())
      return 404;
    const LiveRun &run = it->second->run;
    if (from < 0 || from > run.have())
      return past(run.have());
    ready = Waiter::news(from, through, run.have(), run.ended(), run.through());
    size_t bytes = 0;
    for (auto line = run.lines().begin() + from; line != run.lines().end(); ++line) {
      if (lines.size() >= config_.max_lines_per_answer || !fits(lines, bytes, *line))
        break;
      bytes += line->size();
      lines.push_back(*line);
    }
    // Copied so the JSON can be made after the lock is released.
    program = run.program();
    opening = run.opening();
    have = run.have();
    run_through = run.through();
    ended = run.ended();
    live_mark = run.live_mark();
    submission = it->second->submission;
  }
  // Made outside the lock: batches of every run wait on it.
  json = lines_answer(id, program, opening, lines, from, have, run_through, ended, live_mark,
                      submission);
  return 200;
}

bool LiveRuns::fits(const std::vector<std::string> &lines, size_t bytes,
                    const std::string &line) const {
  // The first line always fits even when larger than max_answer_bytes, so an answer always moves a
  // watcher forward; escaping is not counted.
  return lines.empty() || bytes + line.size() <= config_.max_answer_bytes;
}

void LiveRuns::wait(int64_t id, int64_t from, Wake wake, std::optional<int64_t> through) {
  // Without a database, an unknown run is woken at once; with one, an unheld run waits out
  // answer_lines' kSharedPoll timeout.
  bool now = !shared_; // a run not held here: none (answered 404), or another server's
  {
    std::lock_guard lock(mutex_);
    auto it = runs_.find(id);
    if (it != runs_.end()) {
      // Counted even when woken at once; the answer's stop_waiting takes it off again.
      ++it->second->watchers; // until stop_waiting
      Waiter waiter{from, through, std::move(wake)};
      if (!waiter.news(it->second->run)) {
        it->second->waiters.push_back(std::move(waiter));
        return;
      }
      wake = std::move(waiter.wake);
      now = true;
    }
  }
  // The wake is called outside the lock.
  if (now)
    wake();
}

void LiveRuns::stop_waiting(int64_t id) {
  std::lock_guard lock(mutex_);
  auto it = runs_.find(id);
  if (it != runs_.end() && it->second->watchers > 0)
    --it->second->watchers;
}

std::vector<LiveRunSummary> LiveRuns::list() {
  std::vector<LiveRunSummary> runs;
  if (shared_) {
    // The database is read before the lock is taken.
    std::vector<LiveRecord> records = shared_->live_list();
    std::lock_guard lock(mutex_);
    Clock::time_point now = Clock::now();
    for (const LiveRecord &r : records) {
      LiveRunSummary run;
      run.id = r.id;
      run.program = r.first_program;
      run.name = r.given_name;
      run.through = r.through;
      run.live_mark = r.live_mark;
      run.score = r.score;
      run.missions = r.missions;
      run.games = r.games;
      auto it = runs_.find(r.id);
      if (it != runs_.end()) {
        // Where the run's replay is, its latest word; elsewhere, as the
        // last batch wrote it.
        Held &held = *it->second;
        // This server's replay overrides the score and games the last batch wrote.
        look_at_replay(held, now);
        run.watchers = held.watchers;
        summarize(held.step, run);
      }
      runs.push_back(run);
    }
    return runs;
  }
  std::lock_guard lock(mutex_);
  Clock::time_point now = Clock::now();
  for (const auto &[id, held] : runs_) {
    // Without a database, ended runs are not listed; with one, the list is whatever live_list
    // returns.
    if (held->run.ended())
      continue;
    // What the replay said since the last batch or sweep: within
    // milliseconds of the batch that made it.
    look_at_replay(*held, now);
    LiveRunSummary run;
    run.id = id;
    run.program = held->run.program();
    run.name = held->given_name;
    run.through = held->run.through();
    run.watchers = held->watchers;
    run.live_mark = held->run.live_mark();
    summarize(held->step, run);
    runs.push_back(run);
  }
  return runs;
}

std::string LiveRuns::list_json() {
  std::string json = "[";
  for (const LiveRunSummary &run : list()) {
    if (json.size() > 1)
      json += ',';
    // Score and missions are null until the replay has reported progress.
    json +=
        "{\"id\":" + std::to_string(run.id) + ",\"program\":" + json_string(run.program) +
        ",\"name\":" + json_string(run.name) +
        ",\"score\":" + (run.score ? std::to_string(*run.score) : std::string("null")) +
        ",\"missions\":" + (run.missions ? std::to_string(*run.missions) : std::string("null")) +
        ",\"games\":" + std::to_string(run.games) + ",\"ticks\":" + std::to_string(run.through) +
        ",\"length\":\"" + game_length(run.through) +
        "\",\"watchers\":" + std::to_string(run.watchers) +
        ",\"live\":" + (run.live_mark ? "true" : "false") + ",\"watch\":\"/live/" +
        std::to_string(run.id) + "\"}";
  }
  return json + "]";
}

void LiveRuns::sweep_shared(Clock::time_point now) {
  std::vector<Wake> waiters;
  std::vector<GamesToEnter> games;
  {
    // What this server holds is only a copy: forgotten once quiet, or
    // ended and its replay played out.
    std::lock_guard lock(mutex_);
    for (auto it = runs_.begin(); it != runs_.end();) {
      Held &held = *it->second;
      look_at_replay(held, now);
      games_to_enter(it->first, held, games);
      // Only a run not yet ended can be quiet.
      bool quiet = !held.run.ended() && now - held.run.last_batch() > config_.quiet;
      // Its waiters are woken so they answer again, now from the database.
      if (quiet || (held.run.ended() && !held.step.replay)) {
        for (Wake &wake : wake_all(held))
          waiters.push_back(std::move(wake));
        it = runs_.erase(it);
      } else {
        ++it;
      }
    }
  }
  enter_games(games);
  for (Wake &wake : waiters)
    wake();
  // An ended run is watchable for `kept`, as on one server.
  shared_->live_forget(wall_ms(now - config_.kept - config_.quiet));
  // Each quiet run is ended by one server, which enters it.
  for (int64_t id : shared_->live_end_quiet(wall_ms(now - config_.quiet))) {
    std::optional<LiveRecord> r = shared_->live_record(id);
    if (!r)
      continue;
    // Built as LiveRun::recording() builds it.
    std::string recording = r->opening;
    if (!recording.empty() && recording.back() != '\n')
      recording += '\n';
    for (const std::string &line : shared_->live_lines(id, 0, r->have))
      recording += line + "\n";
    // The quiet run is entered like one whose `quit` came, with the live mark it was stored with.
    entered(id, enter_({id, recording, r->first_program, r->address, r->token_hash, r->given_name,
                        r->live_mark}));
  }
}

void LiveRuns::sweep(Clock::time_point now) {
  if (shared_)
    return sweep_shared(now);
  std::vector<Wake> waiters;
  std::vector<EndedLiveRun> to_enter;
  std::vector<GamesToEnter> games;
  {
    std::lock_guard lock(mutex_);
    for (auto it = runs_.begin(); it != runs_.end();) {
      Held &held = *it->second;
      look_at_replay(held, now);
      games_to_enter(it->first, held, games);
      // A quiet run is ended here: its replay plays out, its waiters are woken and it is queued to
      // be entered.
      if (!held.run.ended() && now - held.run.last_batch() > config_.quiet) {
        held.run.end();
        end_replay(held.step, now);
        held.ended_at = now;
        for (Wake &wake : wake_all(held))
          waiters.push_back(std::move(wake));
        to_enter.push_back(ended(it->first, held));
      }
      // An ended run stays watchable for config_.kept, and longer while watchers still wait on it.
      if (held.run.ended() && now - held.ended_at > config_.kept && held.waiters.empty())
        it = runs_.erase(it);
      else
        ++it;
    }
  }
  enter_games(games);
  // Entered after the lock is released, then its submission is recorded.
  for (const EndedLiveRun &run : to_enter)
    entered(run.id, enter_(run));
  for (Wake &wake : waiters)
    wake();
}

} // namespace hall
