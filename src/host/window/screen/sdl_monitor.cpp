/*
 * Opens one SDL window, sized and placed by place_window, and turns SDL's keyboard, window and
 * controller events into WindowEvents queued in pending_, which next_event hands out one at a
 * time. Controller presses and releases enter the same queue through the sinks set in open.
 * next_event waits until the caller's deadline, through SDL's own wait or, once wait_also_on has
 * named a descriptor and the display is reached over X11, through one poll on both. Pictures are
 * drawn between begin_picture and end_picture, and end_picture sends the display only the
 * rectangles drawn unless the whole window is asked for.
 */
#include "host/window/screen/sdl_monitor.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>

#include "host/native/cable/latency_log.h"
#include "host/window/controllers/sdl_keys.h"
#include "host/window/screen/display_connection.h"
#include "host/window/screen/window_fit.h"

namespace host {

using namespace std::chrono_literals;

// Controllers and sound are closed while SDL is still up; SDL_Quit comes last and ends every
// subsystem, the controllers' one from open included.
SdlMonitor::~SdlMonitor() {
  gamepad_.close_all();
  sound_.close();
  if (window_)
    SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool SdlMonitor::open(const char *title, const Options &options, std::string &error) {
  // A plain framebuffer: only the rectangles that changed travel to the display.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  // A monitor of the time: 4:3, 640x480 at scale 1, as large as asked for
  // where the desktop has room.
  WindowPlacement placement;
  // Without the desktop's usable bounds, a scale of 0 becomes 1 here, where place_window would
  // have tried 2.
  placement.scale = options.scale > 0 ? options.scale : 1;
  placement.x = placement.y = SDL_WINDOWPOS_CENTERED;
  // For example --scale 3 on a 1920x1040 usable area: 1920 wide fits, but 1440+40 high does not,
  // so scale 2 (1000 high) is used and the note is printed.
  if (SDL_Rect usable; SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    ScreenArea area{usable.x, usable.y, usable.w, usable.h};
    placement = place_window(options.scale, area);
    if (placement.lowered)
      std::fprintf(stderr, "%s: %s\n", title,
                   lowered_scale_note(options.scale, placement, area).c_str());
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (options.fullscreen)
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(title, placement.x, placement.y, 640 * placement.scale,
                             480 * placement.scale, flags);
  // A window without a surface is no use either: every picture is drawn on it.
  if (!window_ || !SDL_GetWindowSurface(window_)) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  // Stays -1 off X11, which makes wait_also_on refuse a descriptor.
  display_fd_ = display_connection(window_);
  // A replay faster than x1 shows at most as many pictures as the display.
  SDL_DisplayMode mode;
  int refresh = SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0
                    ? mode.refresh_rate
                    : 60;
  // For example 75 Hz gives about 13.3 ms; an unknown or zero rate counts as 60 Hz.
  present_interval_ = std::chrono::duration_cast<Clock::duration>(1s) / refresh;
  // Controllers are a comfort: without the subsystem there are none. Their
  // keys enter where the keyboard's do, so a recording names them too.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  // The sinks only queue; they are called from inside gamepad_'s handle or repeat, which
  // next_event calls, so their events come out of the same queue in order.
  gamepad_.set_button_sink([this](int button, uint8_t locks) {
    WindowEvent event;
    event.kind = WindowEvent::Kind::button;
    event.button = button;
    event.locks = locks;
    pending_.push_back(event);
  });
  gamepad_.set_release_sink([this](int button) {
    WindowEvent event;
    event.kind = WindowEvent::Kind::button_up;
    event.button = button;
    pending_.push_back(event);
  });
  return true;
}

void SdlMonitor::set_title(const std::string &title) {
  SDL_SetWindowTitle(window_, title.c_str());
}

bool SdlMonitor::next_event(WindowEvent &event, Clock::time_point wake) {
  for (bool waited = false;;) {
    // Lets the controllers add what is due by now before the queue is looked at.
    gamepad_.repeat(Clock::now());
    if (!pending_.empty()) {
      event = pending_.front();
      pending_.pop_front();
      return true;
    }
    SDL_Event sdl;
    // Rounded up to whole milliseconds so the wait never ends before `wake`: 2.3 ms left waits 3;
    // a passed deadline gives 0, a plain poll.
    auto wait =
        std::chrono::ceil<std::chrono::milliseconds>(std::max(wake - Clock::now(), 0ns)).count();
    // Only the first pass may wait; an SDL event that queues nothing (one translate ignores) sends
    // the loop round to poll again without waiting, so one call waits at most once.
    bool got = waited || wait <= 0 ? SDL_PollEvent(&sdl) : wait_event(sdl, static_cast<int>(wait));
    waited = true;
    // SDL has nothing more; a last look at the controllers may still have queued something.
    if (!got) {
      gamepad_.repeat(Clock::now());
      if (pending_.empty())
        return false;
      continue;
    }
    translate(sdl);
  }
}

bool SdlMonitor::wait_also_on(int fd, std::function<void()> ready) {
  // The descriptor is kept only where the display's own one is known, so the false return tells
  // the caller its waits will not end on `fd` and it must look on its own.
  also_fd_ = display_fd_ >= 0 ? fd : -1;
  also_ready_ = std::move(ready);
  return display_fd_ >= 0 || fd < 0;
}

bool SdlMonitor::wait_event(SDL_Event &event, int ms) {
  if (also_fd_ < 0)
    return SDL_WaitEventTimeout(&event, ms);
  // The poll sees only what the display has not sent yet: a look at SDL's
  // queue first reads everything the display sent into it.
  if (SDL_PollEvent(&event))
    return true;
  // A controller is read at each look, not woken on: look every ms, as
  // SDL's own wait does then.
  if (SDL_NumJoysticks() > 0)
    ms = std::min(ms, 1);
  // Only the other descriptor's readiness calls also_ready_; the display's is picked up by the
  // SDL_PollEvent below. A timeout or error just leaves that poll, which may find nothing.
  pollfd fds[2] = {{display_fd_, POLLIN, 0}, {also_fd_, POLLIN, 0}};
  if (poll(fds, 2, ms) > 0 && fds[1].revents)
    also_ready_();
  return SDL_PollEvent(&event);
}

void SdlMonitor::translate(const SDL_Event &event) {
  auto push = [this](WindowEvent::Kind kind) {
    WindowEvent e;
    e.kind = kind;
    pending_.push_back(e);
  };
  // Events the program registered go to its handler and never to the queue.
  if (event.type >= SDL_USEREVENT) {
    if (own_event_)
      own_event_(event);
    return;
  }
  switch (event.type) {
  case SDL_QUIT:
    push(WindowEvent::Kind::closed);
    break;
  case SDL_WINDOWEVENT:
    if (event.window.event == SDL_WINDOWEVENT_CLOSE)
      push(WindowEvent::Kind::closed);
    else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
             event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
      push(WindowEvent::Kind::redraw);
    else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
      push(WindowEvent::Kind::focus_lost);
    else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
      push(WindowEvent::Kind::focus_gained);
    break;
  case SDL_KEYDOWN: {
    // F12 is a screenshot once a press, its auto-repeats dropped, and never reaches the machine as
    // a key.
    if (event.key.keysym.scancode == SDL_SCANCODE_F12) {
      if (!event.key.repeat)
        push(WindowEvent::Kind::screenshot);
      break;
    }
    SDL_Keymod held = SDL_GetModState();
    // Alt+Enter flips desktop full screen; the surface changes size with it, hence the redraw. The
    // key itself is not passed on.
    if (event.key.keysym.scancode == SDL_SCANCODE_RETURN && (held & KMOD_ALT)) {
      if (!event.key.repeat) {
        bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        push(WindowEvent::Kind::redraw);
      }
      break;
    }
    // Keys without an XT scan code are dropped.
    uint16_t scan = xt_scan_code(event.key.keysym.scancode);
    if (!scan)
      break;
    WindowEvent key;
    key.kind = WindowEvent::Kind::key;
    key.key.scan = scan;
    // Modifiers come from SDL's state at translation, not from the event's own keysym.
    key.key.modifiers =
        static_cast<uint8_t>((held & KMOD_SHIFT ? kShift : 0) | (held & KMOD_CTRL ? kCtrl : 0) |
                             (held & KMOD_ALT ? kAlt : 0) | (held & KMOD_NUM ? kNumLock : 0) |
                             (held & KMOD_CAPS ? kCapsLock : 0));
    pending_.push_back(key);
    // Counts only the key presses passed on, numbering the latency marks.
    if (latency_logging())
      latency_mark("key_read", ++keys_read_);
    break;
  }
  case SDL_KEYUP:
    // Only a `hold` binding cares: it fires until its key is let go.
    if (uint16_t scan = xt_scan_code(event.key.keysym.scancode)) {
      WindowEvent key;
      key.kind = WindowEvent::Kind::key_up;
      key.key.scan = scan;
      pending_.push_back(key);
    }
    break;
  default:
    gamepad_.handle(event, Clock::now()); // its presses come through the sink
    break;
  }
}

// Fetched anew for each picture, as the window's surface can change with its size.
bool SdlMonitor::begin_picture(Presenter::Target &target) {
  surface_ = SDL_GetWindowSurface(window_);
  if (!surface_)
    return false;
  // Drawn straight into the window's own pixels where they are 0x00RRGGBB.
  direct_ = surface_->format->format == SDL_PIXELFORMAT_RGB888;
  target.width = surface_->w;
  target.height = surface_->h;
  // The surface stays locked until end_picture; its pitch in bytes over 4 is in pixels, e.g. 5120
  // bytes gives 1280.
  if (direct_) {
    SDL_LockSurface(surface_);
    target.pixels = static_cast<uint32_t *>(surface_->pixels);
    target.pitch = surface_->pitch / 4;
  } else {
    // Otherwise the picture goes into a packed w*h buffer (pitch = width) and is converted
    // rectangle by rectangle in end_picture.
    unconverted_.resize(static_cast<size_t>(surface_->w) * surface_->h);
    target.pixels = unconverted_.data();
    target.pitch = surface_->w;
  }
  return true;
}

void SdlMonitor::end_picture(const std::vector<Rect> &drawn, bool whole) {
  if (!surface_)
    return;
  SDL_Surface *surface = surface_;
  surface_ = nullptr;
  rects_.clear();
  for (const Rect &r : drawn) {
    rects_.push_back({r.x, r.y, r.w, r.h});
    // Each rectangle is converted from unconverted_ at r.y*w + r.x (rectangle (10,2) on a 640-wide
    // surface: 1290), its rows w*4 bytes apart, to the surface's format at the same place.
    if (!direct_) {
      SDL_LockSurface(surface);
      uint8_t *to = static_cast<uint8_t *>(surface->pixels) + r.y * surface->pitch +
                    r.x * surface->format->BytesPerPixel;
      SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888,
                        &unconverted_[static_cast<size_t>(r.y) * surface->w + r.x], surface->w * 4,
                        surface->format->format, to, surface->pitch);
      SDL_UnlockSurface(surface);
    }
  }
  if (direct_)
    SDL_UnlockSurface(surface);
  // Nothing drawn: the display gets nothing.
  if (rects_.empty())
    return;
  // `whole` sends the entire surface; otherwise only the rectangles drawn travel.
  if (whole)
    SDL_UpdateWindowSurface(window_);
  else
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
}

} // namespace host
