#include "host/native/cable/latency_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace host {

namespace {

// The log's descriptor, opened at the first look (-1: no log).
int log_descriptor() {
  static const int fd = [] {
    const char *path = std::getenv(kLatencyLogVariable);
    if (!path || !*path)
      return -1;
    return open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }();
  return fd;
}

} // namespace

bool latency_logging() {
  return log_descriptor() >= 0;
}

int64_t latency_clock_ns() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void latency_mark(const char *what, uint64_t seq, int64_t at_ns) {
  int fd = log_descriptor();
  if (fd < 0)
    return;
  char line[96];
  int n = std::snprintf(line, sizeof line, "%s %llu %lld %d\n", what,
                        static_cast<unsigned long long>(seq),
                        static_cast<long long>(at_ns ? at_ns : latency_clock_ns()), int(getpid()));
  // One write with O_APPEND: the two processes' lines never mix.
  if (n > 0) {
    ssize_t written = write(fd, line, size_t(n));
    (void)written; // a mark lost is a figure less, not a fault of the run
  }
}

} // namespace host
