// kxhall_load: live runs and their watchers against one kxhall, from one
// thread on epoll, so that the load costs the machine little beside the
// hall it measures. Loopback only: the hall at 127.0.0.1, clients from
// 127.0.0.2-127.0.0.254 (one address holds at most 256 connections).
//
// RUNS players start over RAMP seconds from START (CLOCK_MONOTONIC
// seconds, so that the caller can read /proc at the same moments); each
// sends a batch a second of game time at the game's pace (one key a batch)
// on a kept-alive HTTP/1.1 connection, and its `quit` in the first batch
// due after STOP. WATCHERS long-poll runs chosen at random until STOP.
// The delay from a batch being sent to its first line reaching a watcher
// whose poll was already waiting is counted when it arrives between
// MEASURE and STOP. Prints one JSON object; exits by STOP + 30 s at most.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <queue>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Timer interrupts per second on the PC clock, about 18.2; player_batch turns a run's game second
// into the tick its batch runs through, e.g. second 5 gives tick 91.
constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
constexpr double kEndGrace = 30; // after STOP, for the players' quits

// Seconds on CLOCK_MONOTONIC, the clock START, MEASURE and STOP are given in, so they compare
// directly with it.
double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// User plus system CPU time of this process so far; report takes it at MEASURE and STOP to give
// the tool's own share in the window.
double cpu_seconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  auto seconds = [](timeval t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(use.ru_utime) + seconds(use.ru_stime);
}

// Defaults before parse; parse clamps the counts and pulls start, measure and stop into a span of
// at most ten minutes from now.
struct Settings {
  int port = 0, runs = 1000, watchers = 200;
  double start = 0, ramp = 10, measure = 0, stop = 0;
  std::string opening;
};

// A number after `"name":` in a JSON answer.
std::optional<long> json_number(const std::string &text, const std::string &name) {
  // The value starts just past the quote, name, quote and colon: for {"id":42} and "id", start is
  // 5 characters past the match and strtol reads 42. No digits there gives nullopt.
  size_t at = text.find("\"" + name + "\":");
  if (at == std::string::npos)
    return std::nullopt;
  const char *start = text.c_str() + at + name.size() + 3;
  char *end = nullptr;
  long value = std::strtol(start, &end, 10);
  return end == start ? std::nullopt : std::optional<long>(value);
}

// Returns the text between the opening quote and the next quote, or "" when the key is absent.
std::string json_string(const std::string &text, const std::string &name) {
  size_t at = text.find("\"" + name + "\":\"");
  if (at == std::string::npos)
    return "";
  at += name.size() + 4;
  return text.substr(at, text.find('"', at) - at);
}

// One client: a player or a watcher, on one kept-alive connection.
struct Client {
  // Every watcher gets its index after all the players' indices.
  bool watcher = false;
  // The loopback address the connection is bound from, set once in run.
  in_addr source{};
  int fd = -1;
  // A non-blocking connect is still in progress; flush settles it when epoll reports the socket
  // writable.
  bool connecting = false;
  std::string request, answer;
  // Bytes of request already sent, so a short send resumes where it stopped.
  size_t written = 0;
  // A request is out and its answer not complete; act does nothing while it is set.
  bool busy = false;
  // Reconnects spent on the current request; send resets it, and readable allows one.
  int retries = 0;
  // Set once the client is finished, by failing or ending; act and run's loop treat it as gone for
  // good.
  bool done = false;
  // A player's run.
  long run = -1;
  std::string token;
  double started = 0;
  // seq is the next batch number the hall expects; second is the game second the next batch
  // covers, starting at 1.
  long seq = 0, second = 0;
  bool last = false;
  // A watcher's run and place in it, and when its poll went.
  long watching = -1, from = 0;
  // When the current poll was sent; only batches sent after it count as delays.
  double asked = 0;
};

class Load {
public:
  explicit Load(Settings settings) : s_(std::move(settings)), random_(12345) {}

  int run();

private:
  // A moment at which act runs for one client.
  struct Timer {
    double at;
    size_t client;
    bool operator>(const Timer &other) const { return at > other.at; }
  };

  // Schedules act for a client; run's loop calls it once its time has passed.
  void at(double when, size_t client) { timers_.push({when, client}); }
  bool open_connection(Client &c);
  void close_connection(Client &c);
  void send(size_t index, const std::string &method, const std::string &target,
            const std::string &body, const std::string &token = "");
  void flush(size_t index);
  void readable(size_t index);
  void failed(size_t index, const std::string &why);
  void answered(size_t index, int status, const std::string &body);
  void act(size_t index);
  void player_batch(size_t index);
  void watch(size_t index);
  void report(double cpu_window) const;

  Settings s_;
  std::mt19937 random_;
  int epoll_ = -1;
  std::vector<Client> clients_;
  // Min-heap through std::greater, so top is always the earliest timer.
  std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
  std::vector<long> runs_;                             // started, in order
  // Index is the batch's seq; entries never sent stay -1, and since asked is a positive monotonic
  // time they never count as delays.
  std::unordered_map<long, std::vector<double>> sent_; // run -> seq -> when sent
  std::vector<double> delays_;                         // in the window
  int started_ = 0, ended_ = 0, failures_ = 0;
  std::string first_failure_;
};

// Binding to the client's own source address spreads connections over the loopback addresses. The
// epoll tag is the client's index, worked out from its place in clients_, which run sizes once and
// never resizes.
bool Load::open_connection(Client &c) {
  c.fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (c.fd < 0)
    return false;
  int one = 1;
  setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr = c.source;
  sockaddr_in hall{};
  hall.sin_family = AF_INET;
  hall.sin_port = htons(static_cast<uint16_t>(s_.port));
  hall.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(c.fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
    close(c.fd);
    c.fd = -1;
    return false;
  }
  // A non-blocking connect normally fails with EINPROGRESS; connecting then stays set until
  // EPOLLOUT. Any other error closes the socket.
  c.connecting = connect(c.fd, reinterpret_cast<sockaddr *>(&hall), sizeof hall) != 0;
  if (c.connecting && errno != EINPROGRESS) {
    close(c.fd);
    c.fd = -1;
    return false;
  }
  epoll_event event{};
  // Level-triggered EPOLLOUT is what reports the finished connect; flush narrows the set
  // afterwards.
  event.events = EPOLLIN | EPOLLOUT;
  event.data.u64 = static_cast<uint64_t>(&c - clients_.data());
  epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &event);
  return true;
}

void Load::close_connection(Client &c) {
  if (c.fd >= 0)
    close(c.fd); // leaves the epoll set with it
  c.fd = -1;
  // Cleared so the next open_connection starts from a fresh connect.
  c.connecting = false;
}

// Each client has one request out at a time; a fresh request resets the buffers and the retry
// count, so every request may reconnect once.
void Load::send(size_t index, const std::string &method, const std::string &target,
                const std::string &body, const std::string &token) {
  Client &c = clients_[index];
  c.request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (!token.empty())
    c.request += "Authorization: Bearer " + token + "\r\n";
  // Content-Length is always sent, 0 for a GET, so the hall can frame each request on the
  // kept-alive connection.
  c.request += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  c.written = 0;
  c.answer.clear();
  c.busy = true;
  c.retries = 0;
  if (c.fd < 0 && !open_connection(c))
    return failed(index, "cannot connect");
  if (!c.connecting) // else when the connection is made
    flush(index);
}

// Called when the socket turns writable; for a pending connect, SO_ERROR holds its outcome.
void Load::flush(size_t index) {
  Client &c = clients_[index];
  if (c.connecting) { // the connection is made, or has failed
    int error = 0;
    socklen_t size = sizeof error;
    getsockopt(c.fd, SOL_SOCKET, SO_ERROR, &error, &size);
    if (error != 0)
      return failed(index, std::string("connect: ") + std::strerror(error));
    c.connecting = false;
  }
  while (c.written < c.request.size()) {
    ssize_t n =
        ::send(c.fd, c.request.data() + c.written, c.request.size() - c.written, MSG_NOSIGNAL);
    // The kernel buffer is full or the connection is not ready yet; the rest goes on the next
    // EPOLLOUT.
    if (n < 0 && (errno == EAGAIN || errno == EINTR || errno == ENOTCONN))
      break;
    if (n <= 0)
      return failed(index, "send failed");
    c.written += static_cast<size_t>(n);
  }
  epoll_event event{};
  // EPOLLOUT stays armed only while bytes remain, else level-triggered writability would wake the
  // loop on every wait.
  event.events = EPOLLIN | (c.written < c.request.size() ? EPOLLOUT : 0u);
  event.data.u64 = index;
  epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &event);
}

// Drains the socket until it would block, then looks for one complete answer; an incomplete one
// waits for the next EPOLLIN.
void Load::readable(size_t index) {
  Client &c = clients_[index];
  char buffer[16384];
  bool closed = false;
  for (;;) {
    ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      c.answer.append(buffer, static_cast<size_t>(n));
      continue;
    }
    closed = n == 0 || (errno != EAGAIN && errno != EINTR);
    break;
  }
  size_t head_end = c.answer.find("\r\n\r\n");
  if (head_end != std::string::npos) {
    std::string head = c.answer.substr(0, head_end);
    std::string lower = head;
    // Header names are matched on a lowercased copy, as HTTP compares them without case.
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    size_t length_at = lower.find("\r\ncontent-length:");
    size_t length = length_at == std::string::npos
                        ? 0
                        : std::strtoul(lower.c_str() + length_at + 17, nullptr, 10);
    if (c.answer.size() >= head_end + 4 + length) {
      // The status follows the first space, so "HTTP/1.1 201 Created" gives 201.
      int status = std::atoi(head.c_str() + head.find(' ') + 1);
      std::string body = c.answer.substr(head_end + 4, length);
      if (lower.find("\r\nconnection: close") != std::string::npos || closed)
        close_connection(c);
      c.busy = false;
      return answered(index, status, body);
    }
  }
  if (!closed)
    return;
  close_connection(c);
  // A kept-alive connection the hall closed before this request: once more.
  if (c.busy && c.answer.empty() && c.retries++ == 0) {
    // The whole request is sent again on the new connection.
    c.written = 0;
    if (!open_connection(c))
      return failed(index, "cannot connect again");
    if (!c.connecting)
      flush(index);
    return;
  }
  failed(index, "connection closed");
}

// A failed client is finished for good, and only the first failure's text is kept for the report.
void Load::failed(size_t index, const std::string &why) {
  Client &c = clients_[index];
  close_connection(c);
  c.busy = false;
  c.done = true;
  if (failures_++ == 0)
    for (char ch : (c.watcher ? "watcher: " : "player: ") + why)
      first_failure_ += ch == '"' || ch == '\\' || ch < ' ' ? '_' : ch; // a JSON string
}

// Three kinds of answer arrive here: a player's start (no run yet), a player's batch, and a
// watcher's poll.
void Load::answered(size_t index, int status, const std::string &body) {
  Client &c = clients_[index];
  double got = now();
  if (!c.watcher && c.run < 0) {
    std::optional<long> id = json_number(body, "id");
    if (status != 201 || !id)
      return failed(index, "start: " + std::to_string(status) + " " + body.substr(0, 200));
    c.run = *id;
    c.token = json_string(body, "token");
    c.started = got;
    c.second = 1;
    runs_.push_back(c.run);
    sent_[c.run];
    ++started_;
    // The first batch is due one second after the start was answered.
    return at(c.started + 1, index);
  }
  if (!c.watcher) {
    std::optional<long> have = json_number(body, "have");
    if (status != 200 || !have)
      return failed(index, "batch: " + std::to_string(status) + " " + body.substr(0, 200));
    // The hall's count of batches it has becomes the seq of the next batch.
    c.seq = *have;
    ++c.second;
    if (c.last) {
      ++ended_;
      c.done = true;
      return close_connection(c);
    }
    // Batches keep to the start time plus whole seconds, not to when answers come, so a slow
    // answer makes the next batch due at once rather than shifting all later ones.
    return at(c.started + static_cast<double>(c.second), index);
  }
  if (status != 200)
    return failed(index, "watch: " + std::to_string(status));
  std::optional<long> next = json_number(body, "next");
  if (next) {
    const std::vector<double> &sent = sent_[c.watching];
    // Lines from from up to next arrived with this answer; seq is kept below sent's size, as sent
    // may be shorter than the hall's count.
    for (long seq = c.from; seq < *next && seq < static_cast<long>(sent.size()); ++seq) {
      double when = sent[static_cast<size_t>(seq)];
      // It came while the poll waited.
      if (when > c.asked && got >= s_.measure && got <= s_.stop)
        delays_.push_back(got - when);
    }
    c.from = *next;
  }
  // An ended run is dropped, so the next poll picks a run at random again.
  if (body.find("\"ended\":true") != std::string::npos)
    c.watching = -1;
  watch(index);
}

void Load::player_batch(size_t index) {
  Client &c = clients_[index];
  double t = now();
  // Truncated: second 1 gives tick 18 and second 2 gives tick 36.
  long through = static_cast<long>(static_cast<double>(c.second) * kTicksPerSecond);
  // The first batch due at or after STOP also quits the run, and its answer ends the player.
  c.last = t >= s_.stop;
  // A game started (as a player starts one: p, Space, Enter), then a key a
  // second in it.
  std::string body;
  if (c.second == 1)
    body = "10 key p\n18 key Space\n";
  else if (c.second == 2)
    body = "22 key Enter\n" + std::to_string(through) + " key Space\n";
  else
    body = std::to_string(through) + " key Space\n";
  if (c.last)
    body += std::to_string(through) + " quit\n";
  std::vector<double> &sent = sent_[c.run];
  // Grows with -1 fill, so seqs never sent stay marked as not sent.
  if (sent.size() <= static_cast<size_t>(c.seq))
    sent.resize(static_cast<size_t>(c.seq) + 1, -1);
  sent[static_cast<size_t>(c.seq)] = t;
  send(index, "POST",
       "/api/live/" + std::to_string(c.run) + "?seq=" + std::to_string(c.seq) +
           "&through=" + std::to_string(through),
       body, c.token);
}

void Load::watch(size_t index) {
  Client &c = clients_[index];
  double t = now();
  if (t >= s_.stop) {
    c.done = true;
    return close_connection(c);
  }
  // Nothing to watch until some run has started; tries again in 0.1 s.
  if (runs_.empty())
    return at(t + 0.1, index);
  if (c.watching < 0) {
    // Uniform over every run started so far, ended ones included.
    c.watching = runs_[std::uniform_int_distribution<size_t>(0, runs_.size() - 1)(random_)];
    c.from = 0;
  }
  c.asked = t;
  send(index, "GET", "/api/live/" + std::to_string(c.watching) + "?from=" + std::to_string(c.from),
       "");
}

// Runs when a client's timer falls due; a busy or finished client ignores it.
void Load::act(size_t index) {
  Client &c = clients_[index];
  if (c.done || c.busy)
    return;
  if (c.watcher)
    return watch(index);
  if (c.run < 0)
    return send(index, "POST", "/api/live", s_.opening);
  player_batch(index);
}

void Load::report(double cpu_window) const {
  std::vector<double> sorted = delays_;
  std::sort(sorted.begin(), sorted.end());
  // Rounds to a tenth of a millisecond: 0.01234 s gives 123.4, rounded 123, shown as 12.3.
  auto ms = [](double seconds) { return std::round(seconds * 10000) / 10; };
  std::printf("{\"runs\": %d, \"watchers\": %d, \"started\": %d, \"ended\": %d, "
              "\"failures\": %d, \"first_failure\": \"%s\", \"watched_lines\": %zu, ",
              s_.runs, s_.watchers, started_, ended_, failures_, first_failure_.c_str(),
              sorted.size());
  if (sorted.empty())
    std::printf("\"to_watcher_median_ms\": null, \"to_watcher_p99_ms\": null, ");
  else
    std::printf("\"to_watcher_median_ms\": %.1f, \"to_watcher_p99_ms\": %.1f, ",
                ms(sorted[sorted.size() / 2]),
                ms(sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)]));
  std::printf("\"load_tool_cpu_seconds_in_window\": %.2f, \"load_tool_cpu_seconds\": %.2f}\n",
              cpu_window, cpu_seconds());
}

int Load::run() {
  // The soft limit on open files is raised to the hard one, as each client holds its own socket.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  clients_.resize(static_cast<size_t>(s_.runs + s_.watchers));
  for (size_t i = 0; i < clients_.size(); ++i) {
    Client &c = clients_[i];
    c.watcher = i >= static_cast<size_t>(s_.runs);
    c.source.s_addr = htonl((127u << 24) | static_cast<uint32_t>(2 + i % 253));
    // Players start spread evenly over the ramp: with 1000 runs and a 10 s ramp, player 500 starts
    // 5 s after START. Watchers all start at START.
    at(c.watcher ? s_.start
                 : s_.start + s_.ramp * static_cast<double>(i) / static_cast<double>(s_.runs),
       i);
  }
  double give_up = s_.stop + kEndGrace;
  std::optional<double> cpu_from, cpu_to;
  std::vector<epoll_event> events(1024);
  for (;;) {
    double t = now();
    // CPU time is sampled on the first pass at or after MEASURE and STOP; the wait below is cut
    // short so those passes come on time.
    if (!cpu_from && t >= s_.measure)
      cpu_from = cpu_seconds();
    if (!cpu_to && t >= s_.stop)
      cpu_to = cpu_seconds();
    while (!timers_.empty() && timers_.top().at <= t) {
      size_t index = timers_.top().client;
      timers_.pop();
      act(index);
    }
    bool players_left = false;
    for (int i = 0; i < s_.runs && !players_left; ++i)
      players_left = !clients_[static_cast<size_t>(i)].done;
    // Ends once every player is finished after STOP, or at STOP plus the grace period whatever
    // remains.
    if ((!players_left && t >= s_.stop) || t >= give_up)
      break;
    double next = std::min(give_up, timers_.empty() ? give_up : timers_.top().at);
    if (!cpu_from)
      next = std::min(next, s_.measure);
    if (!cpu_to)
      next = std::min(next, s_.stop);
    // Rounded up so the wait does not end just before a timer falls due.
    int wait_ms = static_cast<int>(std::ceil(std::max(0.0, next - t) * 1000));
    int n = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), wait_ms);
    for (int i = 0; i < n; ++i) {
      size_t index = events[static_cast<size_t>(i)].data.u64;
      Client &c = clients_[index];
      // An earlier event in this same batch may already have closed this client's connection.
      if (c.fd < 0)
        continue;
      // Writes first, as EPOLLOUT also finishes a pending connect, then reads if the socket is
      // still open.
      if (events[static_cast<size_t>(i)].events & EPOLLOUT)
        flush(index);
      if (c.fd >= 0 && (events[static_cast<size_t>(i)].events & (EPOLLIN | EPOLLHUP | EPOLLERR)))
        readable(index);
    }
  }
  report(cpu_to.value_or(cpu_seconds()) - cpu_from.value_or(0));
  // Succeeds only when every run started, each one ended, and nothing failed.
  return failures_ == 0 && ended_ == started_ && started_ == s_.runs ? 0 : 1;
}

bool parse(int argc, char **argv, Settings &s) {
  std::string opening_path;
  // Arguments come in name and value pairs; an unknown name fails, and an odd count of them is
  // refused below.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i], value = argv[i + 1];
    if (name == "--port")
      s.port = std::atoi(value.c_str());
    else if (name == "--runs")
      s.runs = std::clamp(std::atoi(value.c_str()), 1, 5000);
    else if (name == "--watchers")
      s.watchers = std::clamp(std::atoi(value.c_str()), 0, 2000);
    else if (name == "--start")
      s.start = std::atof(value.c_str());
    else if (name == "--ramp")
      s.ramp = std::clamp(std::atof(value.c_str()), 0.0, 60.0);
    else if (name == "--measure")
      s.measure = std::atof(value.c_str());
    else if (name == "--stop")
      s.stop = std::atof(value.c_str());
    else if (name == "--opening")
      opening_path = value;
    else
      return false;
  }
  // The opening is the body of every start request; a missing or empty file fails parse.
  std::ifstream in(opening_path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  s.opening = text.str();
  // Bounded in time whatever it is told: at most ten minutes from now.
  double t = now();
  // A stop of 0 becomes now, so players quit with their first batch; a start far back is pulled to
  // a second ago, and measure always falls between start and stop.
  s.stop = std::clamp(s.stop, t, t + 600);
  s.start = std::clamp(s.start, t - 1, s.stop);
  s.measure = std::clamp(s.measure, s.start, s.stop);
  return s.port > 0 && s.port < 65536 && !s.opening.empty() && argc % 2 == 1;
}

} // namespace

int main(int argc, char **argv) {
  Settings settings;
  if (!parse(argc, argv, settings)) {
    std::fprintf(stderr, "usage: kxhall_load --port P --opening FILE [--runs N] [--watchers N] "
                         "--start T --ramp S --measure T --stop T (CLOCK_MONOTONIC seconds)\n");
    // Exit code 2 is for bad arguments; run itself returns 0 or 1.
    return 2;
  }
  return Load(settings).run();
}
