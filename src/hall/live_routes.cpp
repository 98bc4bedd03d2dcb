/*
 * Registers the live-run HTTP handlers and turns each request into a call on LiveRuns, then its
 * answer into a JSON body and status. Starting a run checks the body as a recording opening and
 * refuses one that already has timed lines. A batch passes `seq`, `through` and the bearer token
 * to LiveRuns::batch. A watcher's GET goes through answer_lines, which answers at once when there
 * is news or defers the response with Response::later: it registers a wake with LiveRuns::wait,
 * and on wake or timeout it calls stop_waiting and answers again. `runs` and `worker` are captured
 * by reference, so they must outlive the routes.
 */
#include "hall/live_routes.h"

#include <cctype>

#include "hall/games.h"
#include "hall/page.h"
#include "hall/recording_check.h"

namespace hall {

namespace {

void send_json(Response &res, int status, const std::string &json) {
  res.status = status;
  res.set_content(json + "\n", "application/json");
}

void send_error(Response &res, int status, const std::string &error) {
  send_json(res, status, "{\"error\":" + json_string(error) + "}");
}

// A whole count from the query: nullopt when absent or not one.
std::optional<int64_t> count_param(const Request &req, const char *name) {
  if (!req.has_param(name))
    return std::nullopt;
  std::string text = req.get_param_value(name);
  // At most 12 plain digits, so std::stoll can never overflow int64_t and no sign, space or hex
  // gets through; "007" reads as 7.
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoll(text);
}

std::string bearer_token(const Request &req) {
  const std::string prefix = "Bearer ";
  // The prefix must match exactly, case included; any other Authorization header gives an empty
  // token.
  if (req.authorization.compare(0, prefix.size(), prefix) != 0)
    return "";
  return req.authorization.substr(prefix.size());
}

// The watcher's answer, now or when news comes (or the long poll is over).
// `through`, when the watcher gave it: the tick it has; a batch that
// takes the game past it is news too.
void answer_lines(LiveRuns &runs, int64_t id, int64_t from, std::optional<int64_t> through,
                  std::chrono::steady_clock::time_point deadline, Response &res) {
  std::string json;
  bool ready = false;
  // lines_json fills `json` and `ready` and returns 404 for an unknown run, 409 when `from` is
  // past the run's lines, or 200.
  int status = runs.lines_json(id, from, json, ready, through);
  if (status == 404)
    return send_error(res, 404, "no such live run");
  // Answered now on news, on any non-200 (the 409 body carries `have`), or once the deadline has
  // passed; only a 200 with no news is deferred.
  if (ready || status != 200 || std::chrono::steady_clock::now() >= deadline)
    return send_json(res, status, json);
  // Woken by this server's batches; where servers share the runs, also a
  // look at the database every kSharedPoll for the others'.
  auto wait = deadline - std::chrono::steady_clock::now();
  // Each re-answer recomputes `wait` from the same `deadline`, so the poll never outlasts
  // kLongPoll however many kSharedPoll rounds it takes.
  if (runs.shared())
    wait = std::min<std::chrono::steady_clock::duration>(wait, LiveRuns::kSharedPoll);
  res.later(
      wait,
      [&runs, id, from, through, deadline](Response &res) {
        // Pairs with the watcher count that wait() added; the recursive answer may register a new
        // wait, which adds it again.
        runs.stop_waiting(id);
        answer_lines(runs, id, from, through, deadline, res);
      },
      [&runs, id, from, through](Response::Wake wake) {
        runs.wait(id, from, std::move(wake), through);
      });
}

} // namespace

// batch_lines drops blank lines, so `start` is never npos and line[start] is in range; a line
// whose first non-blank character is a digit is timed.
bool has_timed_line(const std::string &text) {
  for (const std::string &line : batch_lines(text)) {
    size_t start = line.find_first_not_of(" \t");
    if (std::isdigit(static_cast<unsigned char>(line[start])))
      return true;
  }
  return false;
}

void add_live_routes(Routes &routes, LiveRuns &runs, const WorkerConfig &worker,
                     size_t max_opening) {
  max_opening = std::min(max_opening, kMaxLiveOpening);
  routes.Post("/api/live", [&runs, &worker, max_opening](const Request &req, Response &res) {
    // The size is checked before check_recording, so an oversized opening is never parsed.
    if (req.body.size() > max_opening)
      return send_error(res, 413, "too large");
    CheckedRecording checked = check_recording(req.body, worker.build, worker.programs);
    if (checked.status != 0)
      return send_error(res, checked.status, checked.error);
    if (has_timed_line(req.body))
      return send_error(res, 422, "an opening is the lines before the first timed line");
    // The name is optional: with no `name` parameter an empty string goes to clean_name.
    std::string name = clean_name(req.has_param("name") ? req.get_param_value("name") : "");
    LiveRuns::Started started =
        runs.start(req.body, checked.first_program, req.remote_addr, name, LiveRuns::Clock::now());
    // Every refusal from start, not only 429, tells the client to try again in a minute.
    if (started.status != 201) {
      res.set_header("Retry-After", "60");
      return send_error(res, started.status, started.error);
    }
    std::string id = std::to_string(started.id);
    // The token is sent only here; LiveRuns keeps just its hash.
    send_json(res, 201,
              "{\"id\":" + id + ",\"token\":\"" + started.token + "\",\"watch\":\"/live/" + id +
                  "\"}");
  });

  routes.Post(R"(/api/live/(\d{1,18}))", [&runs](const Request &req, Response &res) {
    // Both counts are required; either one missing or malformed gives a 400.
    std::optional<int64_t> seq = count_param(req, "seq"), through = count_param(req, "through");
    if (!seq || !through)
      return send_error(res, 400, "a batch needs ?seq=N&through=T");
    // The route allows at most 18 digits, so std::stoll always fits in int64_t.
    BatchAnswer answer = runs.batch(std::stoll(req.matches[1]), bearer_token(req),
                                    {*seq, *through, req.body}, LiveRuns::Clock::now());
    std::string have = "\"have\":" + std::to_string(answer.have);
    if (answer.status == 200 && answer.ended)
      have += ",\"ended\":true";
    if (answer.submission)
      have += ",\"run\":\"/api/runs/" + std::to_string(answer.submission) + "\"";
    // A 409 is a gap: `have` tells the sender which line to resend from.
    if (answer.status == 200 || answer.status == 409)
      return send_json(res, answer.status, "{" + have + "}");
    if (answer.status == 403 || answer.status == 404)
      return send_error(res, answer.status, answer.error);
    // 429 is the batch rate limit and 503 a write lost to another server; both are worth retrying
    // after a second.
    if (answer.status == 429 || answer.status == 503)
      res.set_header("Retry-After", "1");
    // Any other status (410, 413, 422) carries both the error and `have`.
    send_json(res, answer.status, "{\"error\":" + json_string(answer.error) + "," + have + "}");
  });

  routes.Get("/api/live",
             [&runs](const Request &, Response &res) { send_json(res, 200, runs.list_json()); });

  routes.Get(R"(/api/live/(\d{1,18}))", [&runs](const Request &req, Response &res) {
    // An absent `from` means the first line; a present but malformed one is a 400 rather than a
    // silent 0.
    std::optional<int64_t> from = req.has_param("from") ? count_param(req, "from") : 0;
    if (!from)
      return send_error(res, 400, "from is a count of lines");
    std::optional<int64_t> through;
    if (req.has_param("through") && !(through = count_param(req, "through")))
      return send_error(res, 400, "through is a tick");
    // The deadline is fixed here, once, for every re-answer of this poll.
    answer_lines(runs, std::stoll(req.matches[1]), *from, through,
                 std::chrono::steady_clock::now() + kLongPoll, res);
  });
}

} // namespace hall
