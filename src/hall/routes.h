// The hall's routes over its HTTP transport: for each a method, a pattern
// of the whole path and a handler, which runs on the task pool, never on an
// I/O thread; and the files of a folder under a prefix (the web page),
// tried before the routes. A handler may put its answer off
// (Response::later): the request then holds no thread while it waits.
#pragma once
#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "hall/http_server.h"
#include "hall/task_pool.h"

namespace hall {

using Request = http::Request;

struct Response : http::Response {
  using Next = std::function<void(Response &)>;
  // Answers later: `next` runs on the pool after `delay`, with this
  // response to fill (or to put off again). The request stays valid until
  // the answer is sent.
  void later(std::chrono::steady_clock::duration delay, Next then) {
    next = std::move(then);
    next_delay = delay;
  }
  // The same, and `park` is given a wake: called (once, from any thread,
  // never while holding what `park` locks) it runs `then` before `delay`
  // is over. A long poll's answer comes when its news does.
  using Wake = std::function<void()>;
  void later(std::chrono::steady_clock::duration delay, Next then,
             std::function<void(Wake)> park_with) {
    later(delay, std::move(then));
    park = std::move(park_with);
  }
  Next next;
  std::chrono::steady_clock::duration next_delay{};
  std::function<void(Wake)> park;
};

class Routes {
public:
  using Handler = std::function<void(const Request &, Response &)>;
  Routes(TaskPool &pool, http::ErrorAnswer error_answer)
      : pool_(pool), error_answer_(std::move(error_answer)) {}

  void Get(const std::string &pattern, Handler handler);
  void Post(const std::string &pattern, Handler handler);
  // The files of `folder` under `prefix` ("/play"); false when it is no folder.
  bool set_mount_point(const std::string &prefix, const std::string &folder);

  // The transport's handler: answers `request` through `reply`, with
  // `server`'s timers for the answers put off.
  void dispatch(http::Server &server, Request request, http::Reply reply);

private:
  struct Route {
    std::string method;
    std::regex pattern;
    Handler handler;
  };
  void run(http::Server &server, std::shared_ptr<Request> request, http::Reply reply,
           std::shared_ptr<Response> response);
  void answer(Request &request, Response &response);
  bool serve_file(const Request &request, Response &response) const;

  TaskPool &pool_;
  http::ErrorAnswer error_answer_;
  std::vector<Route> routes_;
  std::string mount_prefix_, mount_folder_;
};

} // namespace hall
