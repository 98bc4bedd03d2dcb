/*
 * Moves a whole buffer over the video writer's socket, retrying after signals and after short
 * reads or sends. It stops only at the end of the stream or at an error.
 */
#include "host/run/outputs/video_protocol.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace host::video {

bool read_all(int fd, void *data, size_t bytes) {
  auto *at = static_cast<char *>(data);
  while (bytes > 0) {
    ssize_t n = ::read(fd, at, bytes);
    // errno 0 lets the caller tell the writer closing its end from a read error.
    if (n == 0)
      errno = 0;
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    at += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

bool write_all(int fd, const void *data, size_t bytes) {
  const auto *at = static_cast<const char *>(data);
  while (bytes > 0) {
    // MSG_NOSIGNAL turns a closed peer into EPIPE instead of a signal, so fd must be a socket.
    ssize_t n = ::send(fd, at, bytes, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return false;
    at += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

} // namespace host::video
