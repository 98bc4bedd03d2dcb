/*
 * Links a window process and a machine process through two shared channels: a sequenced-packet
 * socket pair carries fixed-size LinkMessage records, and a memfd holds a LinkShared header
 * followed by the pixel buffer at a page-aligned offset. make() creates both channels and maps the
 * window's end. attach() parses "socket,memory" descriptor numbers and checks the memory's size
 * before mapping it. send() and receive() move one whole message at a time.
 */
#include "host/window/window_link.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace host {

namespace {

size_t pixels_offset() {
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Rounds the header up to whole pages so the pixels start on a page boundary; e.g. a 100-byte
  // LinkShared with 4096-byte pages gives 4096.
  return (sizeof(LinkShared) + page - 1) / page * page;
}

size_t memory_size() {
  // Both ends must compute the same total, since attach() rejects memory of any other size.
  return pixels_offset() + kLinkMaxPixels * 4;
}

bool map(int memory, WindowLink &link, std::string &error) {
  // Untouched pages cost nothing: the window's pixels take what its size needs.
  void *at = mmap(nullptr, memory_size(), PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0);
  if (at == MAP_FAILED) {
    error = std::string("cannot share memory with the window: ") + std::strerror(errno);
    return false;
  }
  link.shared = static_cast<LinkShared *>(at);
  link.pixels = reinterpret_cast<uint32_t *>(static_cast<char *>(at) + pixels_offset());
  return true;
}

} // namespace

void LinkMessage::set_text(const std::string &value) {
  size_t n = std::min(value.size(), kMaxText - 1);
  std::memcpy(text, value.data(), n);
  text[n] = '\0';
}

std::string LinkMessage::text_value() const {
  return std::string(text, strnlen(text, kMaxText));
}

bool WindowLink::make(WindowLink &window_end, int &machine_socket, int &memory,
                      std::string &error) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) {
    error = std::string("cannot link the window to the machine: ") + std::strerror(errno);
    return false;
  }
  // Only the window's end is close-on-exec; ends[1] and the memfd, made with no flags, stay open
  // across an exec.
  fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  memory = memfd_create("kestrax-window", 0);
  if (memory < 0 || ftruncate(memory, static_cast<off_t>(memory_size())) != 0) {
    error = std::string("cannot share memory with the window: ") + std::strerror(errno);
    return false;
  }
  if (!map(memory, window_end, error))
    return false;
  // Placement new runs LinkShared's constructor on the mapped pages instead of zeroing the whole
  // mapping.
  new (window_end.shared) LinkShared; // not value-initialised: untouched pages stay free
  window_end.socket = ends[0];
  machine_socket = ends[1];
  return true;
}

bool WindowLink::attach(const std::string &value, WindowLink &link, std::string &error) {
  int socket = -1, memory = -1;
  struct stat st;
  // A memfd whose size differs from memory_size() is refused, so the mapping below never runs past
  // its end.
  if (std::sscanf(value.c_str(), "%d,%d", &socket, &memory) != 2 || fstat(memory, &st) != 0 ||
      static_cast<size_t>(st.st_size) != memory_size()) {
    error = "no window to show on (" + std::string(kWindowLinkVariable) + ")";
    return false;
  }
  link.socket = socket;
  return map(memory, link, error);
}

void WindowLink::close_inherited() {
  const char *value = std::getenv(kWindowLinkVariable);
  int socket = -1, memory = -1;
  // Both descriptors named by the variable are closed and the variable removed, so neither reaches
  // a later program.
  if (value && std::sscanf(value, "%d,%d", &socket, &memory) == 2) {
    close(socket);
    close(memory);
  }
  unsetenv(kWindowLinkVariable);
}

bool WindowLink::send(const LinkMessage &message) const {
  for (;;) {
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE; a short send counts as
    // failure.
    ssize_t n = ::send(socket, &message, sizeof message, MSG_NOSIGNAL);
    if (n == static_cast<ssize_t>(sizeof message))
      return true;
    if (n < 0 && errno == EINTR)
      continue;
    return false;
  }
}

// Returns 1 for a whole message, 0 for a timeout or interruption, -1 otherwise; a closed peer
// reads 0 bytes and so gives -1.
int WindowLink::receive(LinkMessage &message, int timeout_ms) const {
  pollfd wait{socket, POLLIN, 0};
  int ready = poll(&wait, 1, timeout_ms);
  if (ready < 0)
    return errno == EINTR ? 0 : -1;
  if (ready == 0)
    return 0;
  ssize_t n = recv(socket, &message, sizeof message, 0);
  if (n < 0 && (errno == EINTR || errno == EAGAIN))
    return 0;
  return n == static_cast<ssize_t>(sizeof message) ? 1 : -1;
}

} // namespace host
