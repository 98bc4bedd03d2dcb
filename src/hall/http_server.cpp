/*
 * Implements the hall's HTTP server on Beast and Asio. Server owns an io_context and a shared
 * State holding the limits, the handler, the acceptor and per-address connection counts.
 * State::accept keeps one accept pending, gives each admitted socket its own strand and a Session,
 * and re-arms itself. A Session reads a header, then a body within a deadline scaled to its
 * declared length, turns the message into a Request, and hands it to the handler with a Reply that
 * posts the Response back onto the session's strand for writing. After a keep-alive answer it
 * reads the next header; otherwise it half-closes and drains. Sessions and timers stay alive
 * through shared_ptr captures in their pending handlers.
 */
#include "hall/http_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <sys/socket.h>

#include <array>
#include <cctype>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace hall::http {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = net::ip::tcp;

std::string Request::get_param_value(const std::string &name) const {
  // A repeated key gives one of its values, and an absent key gives "", so absent and empty look
  // the same here.
  auto it = params.find(name);
  return it == params.end() ? "" : it->second;
}

void Response::set_content(std::string content, const std::string &type) {
  body = std::move(content);
  set_header("Content-Type", type);
}

void Response::set_header(const std::string &name, const std::string &value) {
  // Names compare case-insensitively, so setting "content-type" after "Content-Type" replaces the
  // value instead of adding a second header; a new name is appended in order.
  for (auto &[key, old] : headers)
    if (beast::iequals(key, name)) {
      old = value;
      return;
    }
  headers.emplace_back(name, value);
}

void Response::set_redirect(const std::string &url) {
  status = 302;
  set_header("Location", url);
}

std::string decode_url(const std::string &text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A '%' is decoded only when two hex digits follow it, so "100%" and "%zz" pass through
    // unchanged.
    if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      // A '+' becomes a space only in a query; in a path it is kept.
      out += plus_is_space && c == '+' ? ' ' : c;
    }
  }
  return out;
}

namespace {

std::multimap<std::string, std::string> parse_query(const std::string &query) {
  std::multimap<std::string, std::string> params;
  size_t start = 0;
  // The test start <= size reads the piece after the last '&'. Traced for "a=1&&b": it yields
  // a="1", skips the empty piece, and yields b="". Repeated keys are all kept by the multimap.
  while (start <= query.size()) {
    size_t end = std::min(query.find('&', start), query.size());
    std::string pair = query.substr(start, end - start);
    if (!pair.empty()) {
      size_t equals = pair.find('=');
      std::string key = pair.substr(0, equals);
      std::string value = equals == std::string::npos ? "" : pair.substr(equals + 1);
      params.emplace(decode_url(key, true), decode_url(value, true));
    }
    start = end + 1;
  }
  return params;
}

// The kernel's bound on a listening socket's backlog.
int system_backlog() {
  // Reads Linux's limit; when the file is missing or its value is not positive, SOMAXCONN is used.
  std::ifstream in("/proc/sys/net/core/somaxconn");
  int value = 0;
  if (in >> value && value > 0)
    return value;
  return SOMAXCONN;
}

} // namespace

struct Server::State : std::enable_shared_from_this<State> {
  Limits limits;
  Handler handler;
  ErrorAnswer error_answer;
  net::io_context &io; // the server's
  tcp::acceptor acceptor{io};
  std::mutex mutex; // guards `connections`
  // Open sessions per client address; an entry is erased when its count falls to zero.
  std::unordered_map<std::string, int> connections;

  State(Limits l, Handler h, ErrorAnswer e, net::io_context &context)
      : limits(l), handler(std::move(h)), error_answer(std::move(e)), io(context) {}

  // Counts a connection from `address`; false when it has too many.
  bool admit(const std::string &address) {
    std::lock_guard lock(mutex);
    // A new address gets its count created at 0 before the limit check.
    int &count = connections[address];
    if (count >= limits.connections_per_address)
      return false;
    ++count;
    return true;
  }
  void release(const std::string &address) {
    // Each Session's destructor calls this once, balancing the admit that came before the Session
    // was made.
    std::lock_guard lock(mutex);
    auto it = connections.find(address);
    if (it != connections.end() && --it->second <= 0)
      connections.erase(it);
  }

  void accept();
};

namespace {

// One connection: requests one after another, each answered before the
// next is read.
class Session : public std::enable_shared_from_this<Session> {
public:
  Session(tcp::socket socket, std::string address, std::shared_ptr<Server::State> server)
      : stream_(std::move(socket)), address_(std::move(address)), server_(std::move(server)) {}
  // A Session is made only after admit succeeded, so this release balances that count however the
  // connection ends.
  ~Session() { server_->release(address_); }

  void start() { read_header(); }

private:
  const Limits &limits() const { return server_->limits; }

  void read_header() {
    // Each request gets a fresh parser, since a request_parser reads one message, and its limits
    // must be set before the read starts.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits().max_header));
    parser_->body_limit(limits().max_body);
    stream_.expires_after(limits().header_time);
    bhttp::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, size_t) { self->on_header(ec); });
  }

  void on_header(beast::error_code ec) {
    if (ec)
      return refuse(ec);
    auto &header = parser_->get();
    // The body deadline is body_grace plus one second per body_rate bytes; a chunked body counts
    // as max_body, and a request with neither length nor chunking has no body. With the defaults,
    // 1 MiB gives 10 + 64 = 74 s, and chunked gives 10 + 512 = 522 s.
    size_t expected = parser_->content_length() ? static_cast<size_t>(*parser_->content_length())
                                                : (parser_->chunked() ? limits().max_body : 0);
    stream_.expires_after(limits().body_grace +
                          std::chrono::seconds(expected / std::max<size_t>(1, limits().body_rate)));
    // A request with no body is already whole after its header, so no 100 Continue is sent.
    if (parser_->is_done())
      return dispatch();
    // A client asking for 100-continue waits for this interim answer before it sends the body;
    // go_on is captured so the message outlives the asynchronous write.
    if (beast::iequals(header[bhttp::field::expect], "100-continue")) {
      auto go_on = std::make_shared<bhttp::response<bhttp::empty_body>>(bhttp::status::continue_,
                                                                        header.version());
      return bhttp::async_write(stream_, *go_on,
                                [self = shared_from_this(), go_on](beast::error_code ec, size_t) {
                                  if (ec)
                                    return self->close();
                                  self->read_body();
                                });
    }
    read_body();
  }

  void read_body() {
    bhttp::async_read(stream_, buffer_, *parser_,
                      [self = shared_from_this()](beast::error_code ec, size_t) {
                        if (ec)
                          return self->refuse(ec);
                        self->dispatch();
                      });
  }

  // A request that cannot be read: answered when it is the client's
  // fault and the client still listens, else the connection just ends.
  void refuse(beast::error_code ec) {
    // 413 is for a body over max_body, 431 for a header over max_header, and 400 for other HTTP
    // parse errors. end_of_stream and partial_message mean the client stopped sending, so the
    // socket is just closed, as it is for timeouts and socket errors.
    if (ec == bhttp::error::body_limit)
      return answer_error(413);
    if (ec == bhttp::error::header_limit)
      return answer_error(431);
    bool malformed = ec.category() == bhttp::make_error_code(bhttp::error::bad_target).category();
    if (malformed && ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message)
      return answer_error(400);
    close();
  }

  void answer_error(int status) {
    // An error answer ends the connection after it is written and always carries its body, even
    // for a HEAD.
    keep_alive_ = false;
    head_ = false;
    write(server_->error_answer(status));
  }

  void dispatch() {
    // The deadline is lifted while the handler works: its answer may come much later, and the
    // session waits holding no thread.
    stream_.expires_never();
    auto message = parser_->release();
    keep_alive_ = message.keep_alive();
    head_ = message.method() == bhttp::verb::head;
    Request request;
    // HEAD is handed over as GET; head_ then makes write send the headers, with the body's length,
    // but not the body.
    request.method = head_ ? "GET" : std::string(message.method_string());
    std::string target(message.target());
    size_t question = target.find('?');
    // The query is split off before decoding, so an encoded %3F in the path stays part of the
    // path.
    request.path = decode_url(target.substr(0, question), false);
    if (question != std::string::npos)
      request.params = parse_query(target.substr(question + 1));
    request.remote_addr = address_;
    request.authorization = std::string(message[bhttp::field::authorization]);
    request.body = std::move(message.body());
    // The stream's executor is the strand given at accept; posting the write there keeps it from
    // running alongside this session's other handlers when the Reply is called from another
    // thread.
    auto strand = stream_.get_executor();
    server_->handler(std::move(request), [self = shared_from_this(), strand](Response response) {
      net::post(strand, [self, response = std::move(response)]() mutable {
        self->write(std::move(response));
      });
    });
  }

  void write(Response response) {
    auto answer = std::make_shared<bhttp::response<bhttp::string_body>>();
    answer->version(11);
    answer->result(static_cast<unsigned>(response.status));
    for (auto &[name, value] : response.headers)
      answer->set(name, value);
    // keep_alive_ comes from the request, or is false after an error answer, and Content-Length is
    // set from the body before a HEAD leaves the body out.
    answer->keep_alive(keep_alive_);
    answer->content_length(response.body.size());
    if (!head_)
      answer->body() = std::move(response.body);
    // A client that does not read its answer is dropped like a slow sender.
    stream_.expires_after(
        limits().body_grace +
        std::chrono::seconds(answer->body().size() / std::max<size_t>(1, limits().body_rate)));
    // answer is captured so the message lives until the write ends; then the connection reads its
    // next request or drains.
    bhttp::async_write(stream_, *answer,
                       [self = shared_from_this(), answer](beast::error_code ec, size_t) {
                         if (ec)
                           return self->close();
                         if (self->keep_alive_)
                           return self->read_header();
                         self->drain();
                       });
  }

  // After a last answer: stop sending, and read what the client still
  // sends (thrown away) for a moment, so that closing does not reset the
  // connection before the client has read the answer.
  void drain() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    // The 1 s deadline ends the drain even when the client keeps sending.
    stream_.expires_after(std::chrono::seconds(1));
    drain_more(std::make_shared<std::array<char, 4096>>());
  }
  void drain_more(std::shared_ptr<std::array<char, 4096>> scratch) {
    // scratch is shared across the reads and freed with the last of them.
    stream_.async_read_some(net::buffer(*scratch),
                            [self = shared_from_this(), scratch](beast::error_code ec, size_t) {
                              if (ec)
                                return self->close();
                              self->drain_more(scratch);
                            });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    // With nothing pending after close, the Session is destroyed when its last handler returns,
    // releasing its address's count.
    stream_.close();
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  std::string address_;
  std::shared_ptr<Server::State> server_;
  bool keep_alive_ = false, head_ = false;
};

} // namespace

void Server::State::accept() {
  acceptor.async_accept(
      net::make_strand(io), [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
        // operation_aborted means the acceptor was closed, so accepting stops. Other errors retry
        // after 50 ms rather than looping on the failure at once.
        if (ec == net::error::operation_aborted)
          return;
        if (ec) {
          // Out of descriptors, most often: try again in a moment.
          auto timer = std::make_shared<net::steady_timer>(self->io, std::chrono::milliseconds(50));
          return timer->async_wait([self, timer](beast::error_code) { self->accept(); });
        }
        beast::error_code peer_error;
        tcp::endpoint peer = socket.remote_endpoint(peer_error);
        // A socket whose peer address cannot be read, or whose address is at its limit, is
        // dropped; destroying the socket closes it.
        std::string address = peer_error ? "" : peer.address().to_string();
        if (!peer_error && self->admit(address))
          std::make_shared<Session>(std::move(socket), address, self)->start();
        // Re-arming after each accept keeps one accept pending at a time.
        self->accept();
      });
}

// io_ is declared before state_, so it is built first and State can hold a reference to it.
Server::Server(Limits limits, Handler handler, ErrorAnswer error_answer)
    : io_(std::make_unique<net::io_context>()),
      state_(std::make_shared<State>(limits, std::move(handler), std::move(error_answer), *io_)) {}

Server::~Server() {
  stop();
  // The handlers still pending hold the connections, and they the state:
  // destroying the context frees them all, the listening socket closed
  // first.
  beast::error_code ec;
  state_->acceptor.close(ec);
  state_.reset();
  io_.reset();
}

bool Server::listen(const std::string &host, int port, std::string &error) {
  beast::error_code ec;
  tcp::resolver resolver(state_->io);
  // The resolver wants "::1", not "[::1]", so brackets are stripped; only the first resolved
  // endpoint is tried.
  bool bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']'; // "[::1]"
  auto endpoints = resolver.resolve(bracketed ? host.substr(1, host.size() - 2) : host,
                                    std::to_string(port), ec);
  if (ec || endpoints.empty()) {
    error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message();
    return false;
  }
  tcp::endpoint endpoint = endpoints.begin()->endpoint();
  tcp::acceptor &acceptor = state_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec)
    acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec)
    acceptor.bind(endpoint, ec);
  if (!ec)
    acceptor.listen(system_backlog(), ec);
  if (ec) {
    error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message();
    acceptor.close(ec);
    return false;
  }
  return true;
}

int Server::port() const {
  beast::error_code ec;
  // Gives the port actually bound, which is how a caller learns it after listening on port 0; on
  // error it gives 0.
  return state_->acceptor.local_endpoint(ec).port();
}

void Server::run() {
  state_->accept();
  std::vector<std::thread> threads;
  // io_threads counts the calling thread, so 1 starts no extra thread; run returns once stop() has
  // made every thread's run return.
  for (int i = 1; i < state_->limits.io_threads; ++i)
    threads.emplace_back([this] { state_->io.run(); });
  state_->io.run();
  for (std::thread &t : threads)
    t.join();
}

void Server::stop() {
  // Stopping makes each run return soon; pending handlers are not run and are freed only when the
  // context is destroyed.
  state_->io.stop();
}

std::function<void()> Server::after(std::chrono::steady_clock::duration delay,
                                    std::function<void()> task) {
  // Only the pending wait holds the timer: when the wait ends, on time or cancelled, task runs and
  // the handler, the timer and the task are freed together.
  auto timer = std::make_shared<net::steady_timer>(state_->io, delay);
  timer->async_wait([timer, task = std::move(task)](beast::error_code) { task(); });
  // The timer is the I/O threads': cancelled there.
  std::weak_ptr<net::steady_timer> weak = timer;
  // The canceller holds weak pointers only, so calling it after the task has run, or after the
  // Server is gone, does nothing.
  return [weak, state = std::weak_ptr<State>(state_)] {
    if (auto held = state.lock())
      net::post(held->io, [weak] {
        if (auto timer = weak.lock())
          timer->cancel();
      });
  };
}

} // namespace hall::http
