/*
 * Answers requests on the task pool. For a GET, a file under the mount prefix is tried first;
 * otherwise the first registered route whose method matches and whose regex matches the whole path
 * handles the request, and anything left over gets a 404. run drives a Response's chain of
 * deferred steps. Steps with no delay run inline. A positive delay parks the request on a server
 * timer, plus a wake handed to the handler's park function. Whichever fires first posts the
 * continuation back to the pool. Exceptions become a 500, and error statuses left without a body
 * take error_answer_'s body.
 */
#include "hall/routes.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>

#include "host/run/config/regular_file.h"

namespace hall {

namespace {

// The page's files are a few MiB at most.
constexpr size_t kMaxFile = 256u << 20;

std::string content_type(const std::string &path) {
  static const std::pair<const char *, const char *> types[] = {
      {".html", "text/html"},        {".htm", "text/html"},
      {".js", "text/javascript"},    {".mjs", "text/javascript"},
      {".css", "text/css"},          {".wasm", "application/wasm"},
      {".json", "application/json"}, {".webmanifest", "application/manifest+json"},
      {".txt", "text/plain"},        {".png", "image/png"},
      {".svg", "image/svg+xml"},     {".ico", "image/x-icon"},
      {".jpg", "image/jpeg"},        {".wav", "audio/wav"},
      {".xml", "application/xml"},
  };
  // Suffixes are compared in table order and the first match wins: "/app.wasm" gives
  // application/wasm, and "/x.tar" falls to octet-stream.
  for (auto [extension, type] : types) {
    std::string_view e(extension);
    if (path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0)
      return type;
  }
  return "application/octet-stream";
}

// A path below the folder: no ".." among its parts.
bool stays_below(const std::string &path) {
  size_t start = 0;
  // Using <= also checks the segment after a final '/'. For "/a/..", the segments "", "a" and ".."
  // are tested, and the last one rejects the path.
  while (start <= path.size()) {
    size_t end = std::min(path.find('/', start), path.size());
    if (path.compare(start, end - start, "..") == 0 && end - start == 2)
      return false;
    start = end + 1;
  }
  return path.find('\0') == std::string::npos;
}

} // namespace

void Routes::Get(const std::string &pattern, Handler handler) {
  routes_.push_back({"GET", std::regex(pattern), std::move(handler)});
}

void Routes::Post(const std::string &pattern, Handler handler) {
  routes_.push_back({"POST", std::regex(pattern), std::move(handler)});
}

// stat follows symlinks. If the target is not a directory, the earlier mount stays as it was.
bool Routes::set_mount_point(const std::string &prefix, const std::string &folder) {
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return false;
  mount_prefix_ = prefix;
  mount_folder_ = folder;
  return true;
}

void Routes::dispatch(http::Server &server, Request request, http::Reply reply) {
  // The request moves into a shared_ptr so that the pool task, the timer and the wake can all hold
  // it across deferrals. `server` is captured by reference and must outlive them.
  auto shared = std::make_shared<Request>(std::move(request));
  pool_.post(
      [this, &server, shared, reply = std::move(reply)] { run(server, shared, reply, nullptr); });
}

void Routes::run(http::Server &server, std::shared_ptr<Request> request, http::Reply reply,
                 std::shared_ptr<Response> response) {
  // Only the first call answers. A resumed call arrives with the response already made and
  // continues its `next`.
  bool first = !response;
  if (first)
    response = std::make_shared<Response>();
  try {
    if (first)
      answer(*request, *response);
    // Put off with no delay: go on at once.
    while (response->next && response->next_delay <= std::chrono::steady_clock::duration::zero()) {
      Response::Next next = std::move(response->next);
      // A moved-from std::function is left in an unspecified state, so it is cleared explicitly. A
      // step that does not call later() then ends the loop.
      response->next = nullptr;
      next(*response);
    }
    if (response->next) {
      // The timer or the wake, whichever comes first, goes on.
      auto fired = std::make_shared<std::atomic<bool>>(false);
      Response::Wake resume = [this, &server, request, reply, response, fired] {
        // The timer and the wake can both fire. exchange lets only the first one post the resume.
        if (fired->exchange(true))
          return;
        pool_.post([this, &server, request, reply, response] {
          // Zeroing the delay makes the resumed run's loop call the pending `next` straight away.
          response->next_delay = {};
          run(server, request, reply, response);
        });
      };
      // Taken out and cleared so that a later deferral without a park does not reuse this one.
      auto park = std::move(response->park);
      response->park = nullptr;
      // The timer alone holds the request: a wake kept after the timer
      // has fired (a long poll answered empty) holds nothing of it.
      auto held = std::make_shared<Response::Wake>(std::move(resume));
      // Only the timer's callback owns `held`. Once it fires and is dropped, the wake's weak
      // pointer fails to lock.
      std::function<void()> end_timer = server.after(response->next_delay, [held] { (*held)(); });
      // Woken: its timer goes at once.
      if (park)
        park([weak = std::weak_ptr<Response::Wake>(held), end_timer] {
          if (auto wake = weak.lock())
            (*wake)();
          // After waking, the timer is cancelled, so it does not linger for its full delay.
          end_timer();
        });
      // No reply is sent here; the resumed run sends it.
      return;
    }
  } catch (const std::exception &e) {
    std::fprintf(stderr, "kxhall: %s\n", e.what());
    // Only the http::Response base is overwritten, so `next` is cleared by hand to keep anything
    // from resuming.
    static_cast<http::Response &>(*response) = error_answer_(500);
    response->next = nullptr;
  }
  if (response->status >= 400 && response->body.empty())
    static_cast<http::Response &>(*response) = error_answer_(response->status);
  reply(std::move(static_cast<http::Response &>(*response)));
}

void Routes::answer(Request &request, Response &response) {
  if (request.method == "GET" && serve_file(request, response))
    return;
  for (const Route &route : routes_) {
    std::smatch match;
    if (route.method != request.method || !std::regex_match(request.path, match, route.pattern))
      continue;
    // matches[0] is the whole path and matches[1] onward are the pattern's groups.
    request.matches.assign(match.begin(), match.end());
    route.handler(request, response);
    return;
  }
  response.status = 404;
}

bool Routes::serve_file(const Request &request, Response &response) const {
  if (mount_prefix_.empty() || request.path.compare(0, mount_prefix_.size(), mount_prefix_) != 0)
    return false;
  // A bare "/play" becomes "/" and so serves index.html. "/playx" gives "x", fails the '/' test,
  // and goes to the routes.
  std::string below = request.path.size() > mount_prefix_.size()
                          ? request.path.substr(mount_prefix_.size())
                          : std::string(1, '/');
  if (below[0] != '/' || !stays_below(below))
    return false;
  if (below.back() == '/')
    below += "index.html";
  std::string text;
  // Any failed read falls through to the routes. With no such file, /play/12.txt reaches the route
  // registered for it.
  if (host::read_regular_file(mount_folder_ + below, kMaxFile, text).status !=
      host::RegularFileRead::Status::read)
    return false;
  response.set_content(std::move(text), content_type(below));
  return true;
}

} // namespace hall
