#include "host/window/process/window_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/native/cable/futex.h"
#include "host/native/cable/latency_log.h"
#include "host/native/cable/surface_segment.h"
#include "host/native/cable/window_link.h"
#include "host/native/snapshots/snapshot_keeper.h"
#include "host/window/process/link_reader.h"
#include "host/window/process/load_timer.h"
#include "host/window/screen/sdl_monitor.h"

namespace host {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A machine that does not end its run this long after the window closed is
// ended.
constexpr auto kClosingGrace = 5s;
// The window's wait, when nothing is due: a message, an event of the
// display's or a signal ends it sooner. The long one is a look at what is
// not woken on (a controller plugged in, a snapshot that ended); the short
// one while the machine's end may come without a message (its socket
// closed, the window closing, or a reader thread's wake lost).
constexpr auto kIdleLook = 1s;
constexpr auto kShortLook = 100ms;

// The window's side of the cable: one wait sees the window's events and the
// machine's messages (LinkReader).
class WindowSide {
public:
  WindowSide(const char *program_name, const WindowLink &link, pid_t machine)
      : name_(program_name), link_(link), machine_(machine), monitor_(&link.shared->sound) {}

  int run(const Options &options);

private:
  void handle(const LinkMessage &message);
  void show(const LinkMessage &message);
  void copy_picture(const LinkMessage &message);
  void note_size();
  void reply(LinkMessage::Type type, int a = 0, int b = 0, const std::string &text = "");
  // The machine asks for a load: a snapshot may take it on, and then the
  // machine that asked ends and the snapshot's starts.
  void load(int order);
  // Reaps every child that ended; true when the machine did (`status`).
  bool reap(int &status);
  // The machine's process ended: its status, or 1 with a line saying why.
  int ended(int status);

  std::string name_; // of the program the machine runs
  WindowLink link_;
  pid_t machine_;
  SdlMonitor monitor_;
  SnapshotKeeper snapshots_;
  LoadTimer load_timer_;
  // The machine ended for want of a snapshot that could start.
  bool lost_machine_ = false;
  // The segment of the surface named to the machine's side (-1: none).
  int surface_segment_ = -1;
};

int WindowSide::run(const Options &options) {
  std::string error;
  if (!monitor_.open(name_.c_str(), options, error)) {
    std::fprintf(stderr, "%s: %s\n", name_.c_str(), error.c_str());
    kill(machine_, SIGKILL);
    waitpid(machine_, nullptr, 0);
    return 1;
  }
  note_size();
  LinkReader reader(link_, monitor_, [this](const LinkMessage &message) {
    if (message.type == LinkMessage::Type::snapshot && message.passed >= 0)
      snapshots_.add(message.passed, message);
    else if (message.type == LinkMessage::Type::load)
      load(message.passed);
    else
      handle(message);
    if (message.passed >= 0 && message.type != LinkMessage::Type::snapshot)
      close(message.passed);
  });
  bool closing = false;
  Clock::time_point closed_at{};
  int status = 0;
  for (;;) {
    WindowEvent event;
    auto look = reader.wakes_on_messages() && !closing ? kIdleLook : kShortLook;
    if (monitor_.next_event(event, std::min(Clock::now() + look, monitor_.next_repeat()))) {
      if (event.kind == WindowEvent::Kind::redraw)
        note_size();
      if (event.kind == WindowEvent::Kind::closed && !closing) {
        closing = true;
        closed_at = Clock::now();
      }
      LinkMessage message;
      message.type = LinkMessage::Type::event;
      message.event = event;
      link_.send(message);
      load_timer_.event(event);
    }
    reader.look();
    if (reap(status))
      break;
    if (closing && Clock::now() - closed_at > kClosingGrace)
      kill(machine_, SIGKILL);
  }
  snapshots_.clear();
  if (lost_machine_) {
    std::string why = "the machine stopped: a snapshot could not start";
    std::fprintf(stderr, "%s: %s\n", name_.c_str(), why.c_str());
    monitor_.set_title(name_ + " - " + why);
    return 1;
  }
  return ended(status);
}

bool WindowSide::reap(int &status) {
  if (lost_machine_)
    return true;
  int child_status = 0;
  for (pid_t pid; (pid = waitpid(-1, &child_status, WNOHANG)) > 0;) {
    if (pid == machine_) {
      status = child_status;
      return true;
    }
    snapshots_.ended(pid); // a snapshot, or a machine a snapshot replaced
  }
  return false;
}

void WindowSide::load(int order) {
  pid_t machine = order < 0 ? 0 : snapshots_.load(order, [&] {
    reply(LinkMessage::Type::loaded, 1);
    // It ends at once, as it would by exec; its status is no longer the run's.
    waitpid(machine_, nullptr, 0);
  });
  // KX_SNAPSHOTS=log: each load says where it came from (tests, measures).
  const char *log = std::getenv("KX_SNAPSHOTS");
  if (log && std::strcmp(log, "log") == 0) {
    if (machine == 0)
      std::fprintf(stderr, "%s: the load runs again from power on\n", name_.c_str());
    else
      std::fprintf(stderr, "%s: the load goes on from the snapshot at tick %u\n", name_.c_str(),
                   snapshots_.last_served());
  }
  if (machine == 0) {
    reply(LinkMessage::Type::loaded, 0);
    return;
  }
  if (machine < 0) {
    lost_machine_ = true;
    return;
  }
  machine_ = machine;
}

void WindowSide::reply(LinkMessage::Type type, int a, int b, const std::string &text) {
  LinkMessage message;
  message.type = type;
  message.a = a;
  message.b = b;
  message.set_text(text);
  link_.send(message);
}

void WindowSide::handle(const LinkMessage &message) {
  using Type = LinkMessage::Type;
  SoundDevice &sound = monitor_.sound();
  switch (message.type) {
  case Type::hello: {
    // A program starts (the first, or one exec'd in place): the window stays.
    name_ = message.text_value();
    monitor_.set_title(name_);
    load_timer_.started();
    double interval = std::chrono::duration<double>(monitor_.present_interval()).count();
    reply(Type::ready, static_cast<int>(std::lround(1.0 / interval)));
    break;
  }
  case Type::title:
    monitor_.set_title(message.text_value());
    load_timer_.title(message.text_value());
    break;
  case Type::picture:
    show(message);
    break;
  case Type::sound_open: {
    std::string why;
    bool opened = sound.open(message.a, why, message.b != 0);
    if (!opened)
      sound.close();
    reply(Type::sound_opened, opened, sound.frames_per_take(), why);
    break;
  }
  case Type::sound_start:
    sound.start();
    break;
  case Type::sound_pause:
    sound.pause();
    break;
  case Type::sound_drain:
    sound.drain(message.a);
    reply(Type::sound_drained);
    break;
  case Type::sound_close:
    sound.end_stream();
    break;
  case Type::handed_back: {
    LinkMessage event = message;
    event.type = Type::event;
    link_.send(event);
    break;
  }
  default:
    break;
  }
}

void WindowSide::note_size() {
  if (SDL_Surface *surface = SDL_GetWindowSurface(monitor_.window())) {
    // The machine's side draws straight on the surface where it holds
    // 0x00RRGGBB, as the machine draws, in memory it can attach.
    bool same_pixels = surface->format->format == SDL_PIXELFORMAT_RGB888 && surface->pitch % 4 == 0;
    surface_segment_ = same_pixels ? sysv_segment_holding(surface->pixels) : -1;
    link_.shared->surface_segment = -1;
    link_.shared->width = surface->w;
    link_.shared->height = surface->h;
    link_.shared->surface_pitch = surface->pitch / 4;
    link_.shared->surface_segment = surface_segment_;
  }
}

void WindowSide::show(const LinkMessage &message) {
  copy_picture(message);
  load_timer_.shown();
  uint32_t shown = link_.shared->pictures_shown.fetch_add(1) + 1;
  if (latency_logging())
    latency_mark("shown", shown);
  futex_wake(link_.shared->pictures_shown);
}

void WindowSide::copy_picture(const LinkMessage &message) {
  Presenter::Target target;
  if (!monitor_.begin_picture(target))
    return;
  // Drawn for a size or a surface the window no longer has: a picture for
  // the new one follows, as the machine's side was told. Drawn straight on
  // the surface, it has nothing to copy.
  bool in_place = message.d != 0;
  bool fits = target.width == message.a && target.height == message.b &&
              (!in_place || message.d == uint64_t(surface_segment_ + 1));
  std::vector<Rect> rects;
  for (int i = 0; fits && i < std::min<int>(message.count, LinkMessage::kMaxRects); ++i) {
    Rect r = message.rects[i];
    if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > target.width ||
        r.y + r.h > target.height)
      continue;
    for (int y = r.y; y < r.y + r.h && !in_place; ++y)
      std::memcpy(target.pixels + size_t(y) * target.pitch + r.x,
                  link_.pixels + size_t(y) * message.a + r.x, size_t(r.w) * 4);
    rects.push_back(r);
  }
  monitor_.end_picture(rects, message.c != 0);
}

int WindowSide::ended(int status) {
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  std::string why = "the machine stopped: ";
  why += WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "for no known reason";
  std::fprintf(stderr, "%s: %s\n", name_.c_str(), why.c_str());
  monitor_.set_title(name_ + " - " + why);
  return 1;
}

} // namespace

int run_window(const char *program_name, const WindowLink &link, pid_t machine,
               const Options &options) {
  return WindowSide(program_name, link, machine).run(options);
}

} // namespace host
