#include "host/native/snapshots/held_snapshot.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "host/native/machine/linked_monitor.h"
#include "host/run/config/regular_file.h"
#include "host/run/script/script.h"
#include "host/run/states/snapshot_key.h"

namespace host {

namespace {

// What travels on a snapshot's socket, both ways.
struct SnapshotMessage {
  enum class Kind : uint8_t {
    hello, // the snapshot to the window: value = its process id
    serve, // the window to the snapshot, with the order's descriptor
    start, // the window to the snapshot: start the machine
    reply, // the snapshot to the window: value = 1/0 for serve, the machine's id for start
  };
  Kind kind = Kind::hello;
  int32_t value = 0;
};

// The snapshot's socket carries messages of its own, on the link's way of
// sending one whole message with a descriptor beside it.
bool send_message(int socket, SnapshotMessage::Kind kind, int32_t value, int descriptor = -1) {
  LinkMessage message;
  message.a = static_cast<int32_t>(kind);
  message.b = value;
  return WindowLink{socket, nullptr, nullptr}.send(message, descriptor);
}

// 1: a message; 0: none within `timeout_ms`; -1: the other side is gone.
int receive_message(int socket, SnapshotMessage &message, int timeout_ms,
                    int *descriptor = nullptr) {
  LinkMessage got;
  int result = WindowLink{socket, nullptr, nullptr}.receive(got, timeout_ms);
  message.kind = static_cast<SnapshotMessage::Kind>(got.a);
  message.value = got.b;
  if (descriptor)
    *descriptor = got.passed;
  else if (got.passed >= 0)
    close(got.passed);
  return result;
}

// A process whose parent ended is the window's (its subreaper): it then
// dies with the window too.
void wait_for_window(pid_t window) {
  for (int i = 0; i < 20000 && getppid() != window; ++i) {
    timespec pause{0, 50'000};
    nanosleep(&pause, nullptr);
  }
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != window)
    _exit(1);
}

const std::string kLoadOption = "--load=";

std::string state_of(const std::vector<std::string> &options) {
  std::string state;
  for (const std::string &option : options)
    if (option.rfind(kLoadOption, 0) == 0)
      state = option.substr(kLoadOption.size());
  return state;
}

bool read_all(int descriptor, std::string &text) {
  text.clear();
  char buffer[65536];
  for (off_t at = 0;;) {
    ssize_t n = pread(descriptor, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return false;
    if (n == 0)
      return true;
    text.append(buffer, size_t(n));
    at += n;
    if (text.size() > 2 * kMaxScriptSize)
      return false;
  }
}

// The snapshot's whole life: it waits for the window's questions and starts
// machines; it returns only in such a machine, with its load.
LoadOrder hold(int socket, const SnapshotKey &what, pid_t window) {
  if (!send_message(socket, SnapshotMessage::Kind::hello, getpid()))
    _exit(0);
  std::optional<LoadOrder> ready;
  std::optional<std::string> key;
  for (;;) {
    SnapshotMessage message;
    int descriptor = -1;
    if (receive_message(socket, message, -1, &descriptor) <= 0)
      _exit(0); // the window is gone, or dropped this snapshot
    if (message.kind == SnapshotMessage::Kind::serve) {
      ready.reset();
      if (!key)
        key = what.key();
      // The state was read and checked by the machine that asked: here it
      // is only compared, without being made (a snapshot keeps what it
      // allocates).
      LoadOrder order;
      bool serves = descriptor >= 0 && read_load_order(descriptor, order) &&
                    snapshot_serves({what.first, *key, at_interrupt(what.tick)}, order.first,
                                    order.state_text);
      if (descriptor >= 0)
        close(descriptor);
      if (serves)
        ready = order;
      send_message(socket, SnapshotMessage::Kind::reply, serves ? 1 : 0);
    } else if (message.kind == SnapshotMessage::Kind::start) {
      int handed[2];
      pid_t machine = -1;
      if (ready && pipe(handed) == 0) {
        pid_t between = fork();
        if (between == 0) {
          pid_t child = fork();
          if (child == 0) {
            close(handed[0]);
            close(handed[1]);
            close(socket);
            wait_for_window(window);
            return *ready;
          }
          ssize_t ignored = write(handed[1], &child, sizeof child);
          (void)ignored;
          _exit(0);
        }
        close(handed[1]);
        if (between > 0) {
          if (read(handed[0], &machine, sizeof machine) != static_cast<ssize_t>(sizeof machine))
            machine = -1;
          waitpid(between, nullptr, 0);
        }
        close(handed[0]);
      }
      send_message(socket, SnapshotMessage::Kind::reply, machine);
    }
  }
}

} // namespace

int write_load_order(const LoadOrder &order) {
  std::string text = std::to_string(order.options.size()) + '\0' + order.first + '\0';
  for (const std::string &option : order.options)
    text += option + '\0';
  text += order.state_text;
  int descriptor = memfd_create("kestrax-load", MFD_CLOEXEC);
  if (descriptor < 0)
    return -1;
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(descriptor, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      close(descriptor);
      return -1;
    }
    done += size_t(n);
  }
  return descriptor;
}

bool read_load_order(int descriptor, LoadOrder &order) {
  std::string text;
  if (!read_all(descriptor, text))
    return false;
  order = LoadOrder{};
  size_t at = 0;
  auto next = [&](std::string &part) {
    size_t end = text.find('\0', at);
    if (end == std::string::npos)
      return false;
    part = text.substr(at, end - at);
    at = end + 1;
    return true;
  };
  std::string count_text;
  if (!next(count_text) || !next(order.first))
    return false;
  size_t count = std::strtoul(count_text.c_str(), nullptr, 10);
  if (count > 4096)
    return false;
  order.options.resize(count);
  for (std::string &option : order.options)
    if (!next(option))
      return false;
  order.state_text = text.substr(at);
  order.state = state_of(order.options);
  return !order.state.empty();
}

void reap_snapshots() {
  while (waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

std::optional<LoadOrder> take_snapshot(const WindowLink &link, const SnapshotKey &what) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
    return std::nullopt;
  pid_t window = getppid();
  std::fflush(nullptr);
  // The snapshot is this machine's child until the machine ends, then the
  // window's (its subreaper); the window ends it by closing its socket.
  pid_t snapshot = fork();
  if (snapshot == 0) {
    close(ends[0]);
    return hold(ends[1], what, window);
  }
  close(ends[1]);
  if (snapshot > 0) {
    LinkMessage message;
    message.type = LinkMessage::Type::snapshot;
    message.set_text(what.program);
    message.a = static_cast<int32_t>(what.tick);
    message.c = static_cast<int32_t>(what.digest.size);
    message.d = what.digest.hash;
    link.send(message, ends[0]);
  }
  close(ends[0]);
  return std::nullopt;
}

bool load_by_snapshot(LinkedMonitor &monitor, const std::string &first,
                      const std::vector<std::string> &options,
                      const std::deque<WindowEvent> &held) {
  LoadOrder order;
  order.first = first;
  order.options = options;
  order.state = state_of(options);
  if (order.state.empty() ||
      read_regular_file(order.state, kMaxScriptSize, order.state_text).status !=
          RegularFileRead::Status::read)
    return false;
  int descriptor = write_load_order(order);
  if (descriptor < 0)
    return false;
  LinkMessage message;
  message.type = LinkMessage::Type::load;
  bool taken = monitor.link().send(message, descriptor) &&
               monitor.answer(LinkMessage::Type::loaded, message) && message.a == 1;
  close(descriptor);
  // Keys that came while asking (F8 held) are the next machine's.
  if (taken)
    monitor.hand_back_events(held);
  return taken;
}

namespace snapshot_socket {

bool serves(int socket, int order) {
  SnapshotMessage message;
  return send_message(socket, SnapshotMessage::Kind::serve, 0, order) &&
         receive_message(socket, message, 2000) == 1 &&
         message.kind == SnapshotMessage::Kind::reply && message.value == 1;
}

pid_t start(int socket) {
  SnapshotMessage message;
  if (!send_message(socket, SnapshotMessage::Kind::start, 0) ||
      receive_message(socket, message, 2000) != 1 || message.kind != SnapshotMessage::Kind::reply ||
      message.value <= 0)
    return -1;
  return message.value;
}

pid_t hello(int socket) {
  SnapshotMessage message;
  if (receive_message(socket, message, 2000) != 1 || message.kind != SnapshotMessage::Kind::hello)
    return -1;
  return message.value;
}

} // namespace snapshot_socket

} // namespace host
