// The hall's HTTP transport, event-driven on Boost.Beast and Asio: it
// accepts connections, reads each request within its limits and deadlines,
// hands it whole to a handler, and writes the answer whenever the handler
// gives it (at once or later, from any thread). A connection waiting for
// its answer, or sending slowly, holds no thread.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace boost::asio {
class io_context;
}

namespace hall::http {

struct Request {
  std::string method;                             // "GET", "POST"... ("HEAD" is answered as "GET")
  std::string path;                               // decoded, without the query
  std::string remote_addr;                        // the client's address, "127.0.0.1"
  std::multimap<std::string, std::string> params; // the query's, decoded
  std::string authorization;                      // the header's value, "" when none
  std::string body;
  std::vector<std::string> matches; // the route's groups, [0] the whole path

  bool has_param(const std::string &name) const { return params.count(name) > 0; }
  std::string get_param_value(const std::string &name) const;
};

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  void set_content(std::string content, const std::string &type);
  void set_header(const std::string &name, const std::string &value);
  void set_redirect(const std::string &url); // 302 to `url`
};

// Sends the answer to one request; call it once, from any thread.
using Reply = std::function<void(Response)>;
// Called on an I/O thread for each whole request: it must not block.
using Handler = std::function<void(Request, Reply)>;
// The answer the transport gives by itself (413, 400...).
using ErrorAnswer = std::function<Response(int status)>;

struct Limits {
  size_t max_body = 8u << 20;
  size_t max_header = 16u << 10;
  // From when a connection waits for a request until its header is read.
  std::chrono::seconds header_time{10};
  // A body has `body_grace` plus one second for each `body_rate` bytes it
  // declares (a chunked one: `max_body`), then it is dropped.
  std::chrono::seconds body_grace{10};
  size_t body_rate = 16u << 10;
  // Connections from one address at once; the next are closed at accept.
  int connections_per_address = 256;
  int io_threads = 1;
};

class Server {
public:
  Server(Limits limits, Handler handler, ErrorAnswer error_answer);
  ~Server();
  Server(const Server &) = delete;
  Server &operator=(const Server &) = delete;

  // Binds `host`:`port` (0: any free port) with the system's largest
  // backlog. False with `error` when it cannot.
  bool listen(const std::string &host, int port, std::string &error);
  int port() const;
  // Serves until stop().
  void run();
  void stop();
  // Runs `task` on an I/O thread after `delay`; the task must not block.
  // Calling what it returns (from any thread) ends the wait early: `task`
  // runs then, and the timer and what the task holds are freed at once.
  std::function<void()> after(std::chrono::steady_clock::duration delay,
                              std::function<void()> task);

  struct State; // the listening socket, the I/O threads, the connections

private:
  // The I/O context outlives the state its pending handlers hold: its
  // destruction frees them, and with them the connections and the state.
  std::unique_ptr<boost::asio::io_context> io_;
  std::shared_ptr<State> state_;
};

// "%41+b" -> "A b" when `plus_is_space` (query), "A+b" when not (path).
std::string decode_url(const std::string &text, bool plus_is_space);

} // namespace hall::http
