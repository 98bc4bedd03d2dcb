/*
 * Links the window's process to the machine's process through a SOCK_SEQPACKET socket pair and one
 * memfd. The memfd holds LinkShared, then the pixels at a page-aligned offset. make builds the
 * window's end. attach maps the other end from a "socket,memory" pair of descriptor numbers.
 * Messages are fixed-size LinkMessages, and each can carry one descriptor.
 */
#include "host/native/cable/window_link.h"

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

// sizeof(LinkShared) rounded up to a whole page; with 4096-byte pages, 5000 bytes become 8192.
size_t pixels_offset() {
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return (sizeof(LinkShared) + page - 1) / page * page;
}

size_t memory_size() {
  // 4 bytes per 32-bit pixel, for up to kLinkMaxPixels pixels.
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
  // Longer text is cut to kMaxText - 1 bytes; the result is always terminated.
  size_t n = std::min(value.size(), kMaxText - 1);
  std::memcpy(text, value.data(), n);
  text[n] = '\0';
}

std::string LinkMessage::text_value() const {
  // strnlen keeps the read within the buffer even when the text fills it without a terminator.
  return std::string(text, strnlen(text, kMaxText));
}

bool WindowLink::make(WindowLink &window_end, int &machine_socket, int &memory,
                      std::string &error) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) {
    error = std::string("cannot link the window to the machine: ") + std::strerror(errno);
    return false;
  }
  // Only the window's end is close-on-exec; ends[1], the machine's socket, stays inheritable
  // across exec.
  fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  memory = memfd_create("kestrax-window", 0);
  if (memory < 0 || ftruncate(memory, static_cast<off_t>(memory_size())) != 0) {
    error = std::string("cannot share memory with the window: ") + std::strerror(errno);
    return false;
  }
  if (!map(memory, window_end, error))
    return false;
  // Placement new constructs the header in the mapping without zeroing it.
  new (window_end.shared) LinkShared; // not value-initialised: untouched pages stay free
  window_end.socket = ends[0];
  machine_socket = ends[1];
  return true;
}

bool WindowLink::attach(const std::string &value, WindowLink &link, std::string &error) {
  int socket = -1, memory = -1;
  struct stat st;
  // The memfd must be exactly memory_size() bytes, so both ends agree on where the pixels start.
  if (std::sscanf(value.c_str(), "%d,%d", &socket, &memory) != 2 || fstat(memory, &st) != 0 ||
      static_cast<size_t>(st.st_size) != memory_size()) {
    error = "no window to show on (" + std::string(kWindowLinkVariable) + ")";
    return false;
  }
  link.socket = socket;
  return map(memory, link, error);
}

bool WindowLink::send(const LinkMessage &message, int descriptor) const {
  iovec part{const_cast<LinkMessage *>(&message), sizeof message};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  // A descriptor travels as one SCM_RIGHTS record only when it is 0 or above.
  if (descriptor >= 0) {
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    cmsghdr *passed = CMSG_FIRSTHDR(&header);
    passed->cmsg_level = SOL_SOCKET;
    passed->cmsg_type = SCM_RIGHTS;
    passed->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(passed), &descriptor, sizeof(int));
  }
  for (;;) {
    // With MSG_NOSIGNAL, a closed peer gives an error instead of SIGPIPE. A short send, or any
    // error other than EINTR, gives false.
    ssize_t n = sendmsg(socket, &header, MSG_NOSIGNAL);
    if (n == static_cast<ssize_t>(sizeof message))
      return true;
    if (n < 0 && errno == EINTR)
      continue;
    return false;
  }
}

// Returns 1 for a whole message, 0 for a timeout or an interrupted wait, and -1 otherwise. A
// closed peer gives -1, because recvmsg returns 0 bytes, which is not a whole message.
int WindowLink::receive(LinkMessage &message, int timeout_ms) const {
  pollfd wait{socket, POLLIN, 0};
  int ready = poll(&wait, 1, timeout_ms);
  if (ready < 0)
    return errno == EINTR ? 0 : -1;
  if (ready == 0)
    return 0;
  iovec part{&message, sizeof message};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr header{};
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  header.msg_control = control;
  header.msg_controllen = sizeof control;
  ssize_t n = recvmsg(socket, &header, MSG_CMSG_CLOEXEC);
  if (n < 0 && (errno == EINTR || errno == EAGAIN))
    return 0;
  int descriptor = -1;
  // The first passed descriptor is kept and any further ones are closed.
  for (cmsghdr *passed = CMSG_FIRSTHDR(&header); passed; passed = CMSG_NXTHDR(&header, passed))
    if (passed->cmsg_level == SOL_SOCKET && passed->cmsg_type == SCM_RIGHTS) {
      int fd;
      std::memcpy(&fd, CMSG_DATA(passed), sizeof fd);
      if (descriptor < 0)
        descriptor = fd;
      else
        close(fd);
    }
  // passed is set only for a whole message, and to -1 when no descriptor came; with a short
  // message, a received descriptor is closed.
  if (n == static_cast<ssize_t>(sizeof message))
    message.passed = descriptor;
  else if (descriptor >= 0)
    close(descriptor);
  return n == static_cast<ssize_t>(sizeof message) ? 1 : -1;
}

} // namespace host
