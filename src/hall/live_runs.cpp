#include "hall/live_runs.h"

#include <algorithm>

#include "hall/live_token.h"
#include "hall/page.h"

namespace hall {

LiveRuns::Started LiveRuns::start(const std::string &opening, const std::string &first_program,
                                  const std::string &address, const std::string &given_name,
                                  Clock::time_point now) {
  std::string token = make_live_token();
  if (token.empty())
    throw std::runtime_error("no random bytes for a live run's token");
  std::lock_guard lock(mutex_);
  int playing = 0;
  for (const auto &[id, held] : runs_)
    playing += !held->run.ended() && held->address == address;
  if (playing >= config_.runs_per_address)
    return {429, 0, ""};
  auto held =
      std::make_unique<Held>(LiveRun(opening, first_program, now), live_token_hash(token), address);
  held->given_name = given_name;
  held->tokens = config_.batch_burst;
  held->bucket_at = now;
  int64_t id = next_id_++;
  runs_[id] = std::move(held);
  return {201, id, token};
}

std::vector<LiveRuns::Wake> LiveRuns::wake_all(Held &held) {
  std::vector<Wake> waiters;
  waiters.swap(held.waiters);
  return waiters;
}

void LiveRuns::entered(int64_t id, int64_t submission) {
  std::lock_guard lock(mutex_);
  auto it = runs_.find(id);
  if (it != runs_.end())
    it->second->submission = submission;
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

BatchAnswer LiveRuns::batch(int64_t id, const std::string &token, const LiveBatch &batch,
                            Clock::time_point now) {
  std::vector<Wake> waiters;
  std::optional<EndedLiveRun> to_enter;
  BatchAnswer answer;
  {
    std::lock_guard lock(mutex_);
    auto it = runs_.find(id);
    if (it == runs_.end())
      return {404, "no such live run", 0};
    Held &held = *it->second;
    if (!live_token_matches(token, held.token_hash))
      return {403, "not this run's token", 0};
    if (batch.body.size() > config_.max_batch)
      return {413, "a batch is at most " + std::to_string(config_.max_batch) + " bytes",
              held.run.have()};
    double refill =
        std::chrono::duration<double>(now - held.bucket_at).count() * config_.batches_per_second;
    held.tokens = std::min(config_.batch_burst, held.tokens + refill);
    held.bucket_at = now;
    if (held.tokens < 1)
      return {429, "too many batches: slow down", held.run.have()};
    held.tokens -= 1;
    bool was_ended = held.run.ended();
    int64_t had = held.run.have();
    answer = held.run.take(batch, now);
    answer.ended = held.run.ended();
    answer.submission = held.submission;
    if (held.run.have() != had || (held.run.ended() && !was_ended))
      waiters = wake_all(held);
    if (held.run.ended() && !was_ended) {
      held.ended_at = now;
      to_enter = ended(id, held);
    }
  }
  if (to_enter) {
    answer.submission = enter_(*to_enter);
    entered(id, answer.submission);
  }
  for (Wake &wake : waiters)
    wake();
  return answer;
}

int LiveRuns::lines_json(int64_t id, int64_t from, std::string &json, bool &ready) {
  std::lock_guard lock(mutex_);
  auto it = runs_.find(id);
  if (it == runs_.end())
    return 404;
  const LiveRun &run = it->second->run;
  if (from < 0 || from > run.have()) {
    json =
        "{\"error\":\"from is past the lines the run has\",\"have\":" + std::to_string(run.have()) +
        "}";
    return 409;
  }
  ready = from < run.have() || run.ended();
  json = "{\"id\":" + std::to_string(id) + ",\"program\":" + json_string(run.program()) +
         ",\"opening\":[";
  bool first = true;
  for (const std::string &line : batch_lines(run.opening())) {
    json += first ? "" : ",";
    json += json_string(line);
    first = false;
  }
  json += "],\"lines\":[";
  int64_t until =
      std::min<int64_t>(run.have(), from + static_cast<int64_t>(config_.max_lines_per_answer));
  for (int64_t i = from; i < until; ++i) {
    json += i == from ? "" : ",";
    json += json_string(run.lines()[static_cast<size_t>(i)]);
  }
  json += "],\"next\":" + std::to_string(until) + ",\"through\":" + std::to_string(run.through()) +
          ",\"ended\":" + (run.ended() && until == run.have() ? "true" : "false") +
          ",\"live\":" + (run.live_mark() ? "true" : "false");
  if (it->second->submission)
    json += ",\"run\":\"/api/runs/" + std::to_string(it->second->submission) + "\"";
  json += "}";
  return 200;
}

void LiveRuns::wait(int64_t id, int64_t from, Wake wake) {
  {
    std::lock_guard lock(mutex_);
    auto it = runs_.find(id);
    if (it != runs_.end())
      ++it->second->watchers; // until stop_waiting
    if (it != runs_.end() && from >= it->second->run.have() && !it->second->run.ended()) {
      it->second->waiters.push_back(std::move(wake));
      return;
    }
  }
  wake();
}

void LiveRuns::stop_waiting(int64_t id) {
  std::lock_guard lock(mutex_);
  auto it = runs_.find(id);
  if (it != runs_.end() && it->second->watchers > 0)
    --it->second->watchers;
}

std::vector<LiveRunSummary> LiveRuns::list() {
  std::lock_guard lock(mutex_);
  std::vector<LiveRunSummary> runs;
  for (const auto &[id, held] : runs_) {
    if (held->run.ended())
      continue;
    LiveRunSummary run;
    run.id = id;
    run.program = held->run.program();
    run.name = held->given_name;
    run.through = held->run.through();
    run.watchers = held->watchers;
    run.live_mark = held->run.live_mark();
    runs.push_back(run);
  }
  return runs;
}

std::string LiveRuns::list_json() {
  std::string json = "[";
  for (const LiveRunSummary &run : list()) {
    if (json.size() > 1)
      json += ',';
    json += "{\"id\":" + std::to_string(run.id) + ",\"program\":" + json_string(run.program) +
            ",\"name\":" + json_string(run.name) +
            ",\"score\":" + (run.score ? std::to_string(*run.score) : std::string("null")) +
            ",\"ticks\":" + std::to_string(run.through) + ",\"length\":\"" +
            game_length(run.through) + "\",\"watchers\":" + std::to_string(run.watchers) +
            ",\"live\":" + (run.live_mark ? "true" : "false") + ",\"watch\":\"/live/" +
            std::to_string(run.id) + "\"}";
  }
  return json + "]";
}

void LiveRuns::sweep(Clock::time_point now) {
  std::vector<Wake> waiters;
  std::vector<EndedLiveRun> to_enter;
  {
    std::lock_guard lock(mutex_);
    for (auto it = runs_.begin(); it != runs_.end();) {
      Held &held = *it->second;
      if (!held.run.ended() && now - held.run.last_batch() > config_.quiet) {
        held.run.end();
        held.ended_at = now;
        for (Wake &wake : wake_all(held))
          waiters.push_back(std::move(wake));
        to_enter.push_back(ended(it->first, held));
      }
      if (held.run.ended() && now - held.ended_at > config_.kept && held.waiters.empty())
        it = runs_.erase(it);
      else
        ++it;
    }
  }
  for (const EndedLiveRun &run : to_enter)
    entered(run.id, enter_(run));
  for (Wake &wake : waiters)
    wake();
}

} // namespace hall
