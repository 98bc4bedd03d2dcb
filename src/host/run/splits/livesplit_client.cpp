#include "host/run/splits/livesplit_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace host {

namespace {

// Waits at most this long for a server to take the connection.
constexpr int kConnectMs = 2000;
// Commands beyond this many waiting are dropped: a stalled server never
// makes the queue grow without end.
constexpr size_t kMaxQueued = 256;

int connect_to(const std::string &host, const std::string &port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0)
    return -1;
  int fd = -1;
  for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0)
      continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      pollfd p{fd, POLLOUT, 0};
      int error = 0;
      socklen_t size = sizeof error;
      if (errno != EINPROGRESS || poll(&p, 1, kConnectMs) != 1 ||
          getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        close(fd);
        fd = -1;
        continue;
      }
    }
    // Sends block from here on, the thread alone waiting on them, and not
    // for long: a server that stops reading is given up.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    timeval limit{kConnectMs / 1000, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  }
  freeaddrinfo(found);
  return fd;
}

} // namespace

std::string livesplit_time(uint32_t ticks) {
  // A tick is 65536 cycles of the 1193182 Hz timer.
  uint64_t ms = (uint64_t(ticks) * 65536 * 1000 + 596591) / 1193182;
  char text[32];
  std::snprintf(text, sizeof text, "%u:%02u:%02u.%03u", unsigned(ms / 3600000),
                unsigned(ms / 60000 % 60), unsigned(ms / 1000 % 60), unsigned(ms % 1000));
  return text;
}

LiveSplitClient::LiveSplitClient(std::string address) : address_(std::move(address)) {
  thread_ = std::thread([this] { run(); });
}

LiveSplitClient::~LiveSplitClient() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
  if (socket_ >= 0)
    close(socket_);
}

void LiveSplitClient::send(const std::string &command) {
  {
    std::lock_guard lock(mutex_);
    if (given_up_ || queue_.size() >= kMaxQueued)
      return;
    queue_.push_back(command + "\r\n");
  }
  wake_.notify_one();
}

bool LiveSplitClient::connect_once() {
  if (socket_ >= 0)
    return true;
  size_t colon = address_.rfind(':');
  std::string host = address_.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  socket_ = connect_to(host, address_.substr(colon + 1));
  return socket_ >= 0;
}

void LiveSplitClient::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // What is queued when the run ends is still sent: the last reset.
    if (queue_.empty() || (stopping_ && socket_ < 0))
      return;
    std::string line = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    bool sent = connect_once();
    for (size_t at = 0; sent && at < line.size();) {
      ssize_t n = ::send(socket_, line.data() + at, line.size() - at, MSG_NOSIGNAL);
      if (n <= 0 && errno == EINTR)
        continue;
      sent = n > 0;
      at += n > 0 ? size_t(n) : 0;
    }
    lock.lock();
    if (!sent) {
      // Nothing listens, or it went away: quietly, nothing more is sent.
      given_up_ = true;
      queue_.clear();
      if (stopping_)
        return;
    }
  }
}

} // namespace host
