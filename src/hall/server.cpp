#include "hall/server.h"

#include <cstdio>
#include <limits>
#include <map>
#include <mutex>

#include "hall/awards_page.h"
#include "hall/entry_bound.h"
#include "hall/games.h"
#include "hall/http_server.h"
#include "hall/live_routes.h"
#include "hall/live_runs.h"
#include "hall/page.h"
#include "hall/rate_limit.h"
#include "hall/recording_check.h"
#include "hall/routes.h"
#include "hall/sha256.h"
#include "hall/task_pool.h"

namespace hall {

namespace {

void send_json(http::Response &res, int status, const std::string &json) {
  res.status = status;
  res.set_content(json + "\n", "application/json");
}

void send_error(http::Response &res, int status, const std::string &error) {
  send_json(res, status, "{\"error\":" + json_string(error) + "}");
}

std::string status_json(const SubmissionStatus &s) {
  std::string json = "{\"id\":" + std::to_string(s.id) + ",\"url\":\"/api/runs/" +
                     std::to_string(s.id) + "\",\"state\":" + json_string(s.state);
  if (s.state == "rejected")
    json += ",\"error\":" + json_string(s.error);
  if (s.unlisted > 0)
    json += ",\"unlisted\":" + std::to_string(s.unlisted);
  return json + ",\"entries\":" + entries_json(s.entries) + "}";
}

void send_status(Response &res, const SubmissionStatus &s) {
  if (s.state == "rejected")
    send_json(res, s.error_status, status_json(s));
  else
    send_json(res, s.state == "verified" ? 200 : 202, status_json(s));
}

int number_param(const Request &req, const char *name, int fallback, int low, int high) {
  if (!req.has_param(name))
    return fallback;
  try {
    return std::clamp(std::stoi(req.get_param_value(name)), low, high);
  } catch (const std::exception &) {
    return fallback;
  }
}

// A submission's state once it is verified or rejected, or when `deadline`
// passes; looked at every 50 ms, holding no thread between.
void answer_when_done(Store &store, int64_t id, std::chrono::steady_clock::time_point deadline,
                      Response &res) {
  std::optional<SubmissionStatus> s = store.status(id);
  if (!s)
    return send_error(res, 500, "the submission went missing");
  if (s->state == "verified" || s->state == "rejected" ||
      std::chrono::steady_clock::now() >= deadline)
    return send_status(res, *s);
  res.later(std::chrono::milliseconds(50),
            [&store, id, deadline](Response &res) { answer_when_done(store, id, deadline, res); });
}

// The transport's own refusals, a handler's exception (500) and the
// answers left without a body.
http::Response error_answer(int status) {
  http::Response res;
  send_error(res, status,
             status == 413   ? "too large"
             : status == 500 ? "internal error"
                             : "HTTP " + std::to_string(status));
  return res;
}

// The first program of a watcher's answer: {"id":N,"program":"NAME",...}.
std::string live_program(const std::string &json) {
  size_t start = json.find("\"program\":\"");
  if (start == std::string::npos)
    return "";
  start += 11;
  return json.substr(start, json.find('"', start) - start);
}

} // namespace

bool serve(Store &store, const ServerConfig &config, const WorkerConfig &worker,
           std::string &error) {
  TaskPool pool(8);
  Routes server(pool, error_answer);
  RateLimit limit(config.rate, config.burst);
  if (!config.web_dir.empty() && !server.set_mount_point("/play", config.web_dir)) {
    error = "cannot serve the page from " + config.web_dir;
    return false;
  }
  bool watch = !config.web_dir.empty();

  // A live run's submission, by a hash of its own (so that an upload of the
  // same lines stays another submission) that is the same from its first
  // game entered while it is played to its end.
  auto live_submission = [&](const EndedLiveRun &run, const CheckedRecording &checked) {
    NewSubmission submission{sha256_hex("live " + run.token_hash),
                             run.recording,
                             run.given_name,
                             run.first_program,
                             run.address,
                             checked.ticks};
    submission.live = run.live_mark;
    return submission;
  };
  // An ended live run goes to the queue, verified as an upload of the same
  // recording is.
  LiveRuns live(
      config.live,
      [&](const EndedLiveRun &run) {
        CheckedRecording checked = check_recording(run.recording, worker.build, worker.programs);
        // Its game time was bounded as it came: it is never refused now.
        return store.enqueue(live_submission(run, checked), std::numeric_limits<int64_t>::max(),
                             unix_now());
      },
      store.live());
  // Each run is replayed as it is played, by the server that takes its
  // batches; the games it sees end are entered at once, as its
  // verification will enter them.
  live.replay_with(
      [&](const std::string &opening) {
        CheckedRecording checked = check_recording(opening, worker.build, worker.programs);
        return LiveReplay::start(worker.programs_dir, checked, worker.limits);
      },
      // Where servers share the database, the worker that claims an ended
      // run may be another server's: it replays the run whole.
      store.live() ? nullptr : worker.lockstep,
      [&](const EndedLiveRun &so_far, const std::vector<Entry> &games) {
        CheckedRecording checked = check_recording(so_far.recording, worker.build, worker.programs);
        KeptGames kept = run_entries(games, checked.assisted, so_far.live_mark, so_far.given_name);
        store.enter_playing(live_submission(so_far, checked), kept.entries, kept.unlisted,
                            unix_now());
      });

  // The page is made at most once a second, however many read it.
  std::mutex page_mutex;
  std::string page;
  std::optional<std::chrono::steady_clock::time_point> page_made;
  server.Get("/", [&](const Request &, Response &res) {
    std::lock_guard lock(page_mutex);
    auto now = std::chrono::steady_clock::now();
    if (!page_made || now - *page_made >= std::chrono::seconds(1)) {
      std::map<std::string, std::vector<Entry>> tables;
      for (const std::string &program : store.programs())
        tables[program] = store.best(program, 100);
      page = hall_page(tables, watch, live.list());
      page.insert(page.rfind("</body>"),
                  awards_section(tables, store.awards(std::nullopt), store.splits(std::nullopt)));
      page_made = now;
    }
    res.set_content(page, "text/html; charset=utf-8");
  });

  // The page asks this to know a hall serves it (its Submit button).
  server.Get("/api/hall", [&](const Request &, Response &res) {
    send_json(res, 200, "{\"hall\":true,\"max_body\":" + std::to_string(config.max_body) + "}");
  });

  server.Get("/api/runs", [&](const Request &req, Response &res) {
    int count = number_param(req, "limit", 100, 1, 1000);
    if (req.has_param("program")) {
      send_json(res, 200, entries_json(store.best(req.get_param_value("program"), count)));
      return;
    }
    std::string json = "{";
    for (const std::string &program : store.programs()) {
      if (json.size() > 1)
        json += ',';
      json += json_string(program);
      json += ':';
      json += entries_json(store.best(program, count));
    }
    send_json(res, 200, json + "}");
  });

  server.Get(R"(/api/runs/(\d{1,18}))", [&](const Request &req, Response &res) {
    int64_t id = std::stoll(req.matches[1]);
    std::optional<SubmissionStatus> s = store.status(id);
    if (!s)
      return send_error(res, 404, "no such run");
    if (s->state != "verified")
      return send_status(res, *s);
    // The run's achievements and splits, within its object.
    std::string json = status_json(*s);
    json.insert(json.size() - 1, run_awards_json(store.awards(id), store.splits(id)));
    send_json(res, 200, json);
  });

  server.Get("/api/achievements", [&](const Request &, Response &res) {
    send_json(res, 200, achievements_json(store.awards(std::nullopt)));
  });

  auto recording = [&](const Request &req, Response &res) {
    std::optional<std::string> text = store.recording(std::stoll(req.matches[1]));
    if (!text)
      return send_error(res, 404, "no such run");
    res.set_content(*text, "text/plain; charset=us-ascii");
  };
  server.Get(R"(/runs/(\d{1,18})\.txt)", recording);
  server.Get(R"(/play/(\d{1,18})\.txt)", recording);

  server.Get(R"(/watch/(\d{1,18}))", [&](const Request &req, Response &res) {
    std::string id = req.matches[1];
    std::optional<std::string> program = store.first_program(std::stoll(id));
    if (program && program->empty()) {
      // Stored before the first program was kept: checked again now.
      std::optional<std::string> text = store.recording(std::stoll(id));
      program = check_recording(text.value_or(""), worker.build, worker.programs).first_program;
    }
    if (!program || program->empty() || !watch)
      return send_error(res, 404, watch ? "no such run" : "this hall serves no page");
    res.set_redirect("/play/?program=" + *program + "&script=" + id + ".txt");
  });

  add_live_routes(server, live, worker, config.max_body);

  server.Get(R"(/live/(\d{1,18}))", [&](const Request &req, Response &res) {
    std::string id = req.matches[1];
    std::string json;
    bool ready = false;
    if (!watch || live.lines_json(std::stoll(id), 0, json, ready) != 200)
      return send_error(res, 404, watch ? "no such live run" : "this hall serves no page");
    res.set_redirect("/play/?program=" + live_program(json) + "&live=" + id);
  });

  server.Post("/api/runs", [&](const Request &req, Response &res) {
    auto wait = limit.take(req.remote_addr, RateLimit::Clock::now());
    if (wait.count() < 0) {
      res.set_header("Retry-After", "1");
      return send_error(res, 429, "too many submissions: slow down");
    }
    // Its turn comes after `wait`, which it spends holding no thread.
    res.later(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(wait), [&](Response &res) {
          CheckedRecording checked = check_recording(req.body, worker.build, worker.programs);
          if (checked.status != 0)
            return send_error(res, checked.status, checked.error);
          std::string name = clean_name(req.has_param("name") ? req.get_param_value("name") : "");
          int64_t id = store.enqueue({sha256_hex(req.body), req.body, name, checked.first_program,
                                      req.remote_addr, checked.ticks},
                                     kMaxQueuedTicks, unix_now());
          if (id == 0) {
            res.set_header("Retry-After", "60");
            return send_error(res, 429, "this address has enough waiting to be verified");
          }
          auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::seconds(number_param(req, "wait", 0, 0, config.max_wait));
          answer_when_done(store, id, deadline, res);
        });
  });

  http::Limits limits;
  limits.max_body = config.max_body;
  http::Server transport(
      limits,
      [&](http::Request request, http::Reply reply) {
        server.dispatch(transport, std::move(request), std::move(reply));
      },
      error_answer);
  if (!transport.listen(config.host, config.port, error))
    return false;
  // Quiet live runs are ended once a second, on the pool: ending one writes.
  std::function<void()> sweep = [&] {
    pool.post([&] {
      try {
        live.sweep(LiveRuns::Clock::now());
      } catch (const std::exception &e) {
        std::fprintf(stderr, "kxhall: live runs: %s\n", e.what());
      }
      transport.after(std::chrono::seconds(1), sweep);
    });
  };
  transport.after(std::chrono::seconds(1), sweep);
  std::printf("kxhall: serving on http://%s:%d/\n", config.host.c_str(), config.port);
  std::fflush(stdout);
  transport.run();
  return true;
}

} // namespace hall
