// window/screen/: the window on the desktop. The SDL window with its
// pixels, title and events (sdl_monitor.h), where it opens and how large
// (window_fit.h), and its connection to the display (display_connection.h).
//
// The window itself, on SDL2: its pixels (drawn on its surface by our own
// scaler, so that a blinking cursor sends a few hundred pixels to the
// display, not the whole window), its title, the keyboard and controllers
// as WindowEvents, Alt+Enter's full screen, and the sound device.
#pragma once
#include <SDL.h>

#include <deque>
#include <functional>

#include "host/native/cable/monitor.h"
#include "host/window/controllers/gamepad.h"
#include "host/window/sound/sound_device.h"

namespace host {

class SdlMonitor : public Monitor {
public:
  // The sound device takes its frames from `shared_sound` when given.
  explicit SdlMonitor(SoundRing *shared_sound = nullptr) : sound_(shared_sound) {}
  ~SdlMonitor() override;

  bool open(const char *title, const Options &options, std::string &error) override;
  Clock::duration present_interval() const override { return present_interval_; }
  void set_title(const std::string &title) override;
  bool next_event(WindowEvent &event, Clock::time_point wake) override;
  Clock::time_point next_repeat() const override { return gamepad_.next_repeat(); }
  bool begin_picture(Presenter::Target &target) override;
  void end_picture(const std::vector<Rect> &drawn, bool whole) override;
  SoundDevice &sound() override { return sound_; }

  // Events of the program's own (SDL_RegisterEvents) go here, not to
  // next_event's caller.
  void on_own_event(std::function<void(const SDL_Event &)> handler) {
    own_event_ = std::move(handler);
  }
  SDL_Window *window() const { return window_; }
  // next_event's waits also end when `fd` can be read, and call `ready`
  // (which reads it) then; -1 stops that. False where the display's own
  // connection cannot be waited on beside it (not X11).
  bool wait_also_on(int fd, std::function<void()> ready);

private:
  // Turns an SDL event into what the machine sees of it (in pending_).
  void translate(const SDL_Event &event);
  // SDL_WaitEventTimeout, or one poll on the display and also_fd_.
  bool wait_event(SDL_Event &event, int ms);

  SDL_Window *window_ = nullptr;
  SDL_Surface *surface_ = nullptr;    // locked between begin_ and end_picture
  bool direct_ = false;               // drawn straight into the surface's pixels
  std::vector<uint32_t> unconverted_; // for a surface not in 0x00RRGGBB
  std::vector<SDL_Rect> rects_;
  Clock::duration present_interval_{};
  std::deque<WindowEvent> pending_;
  std::function<void(const SDL_Event &)> own_event_;
  int display_fd_ = -1, also_fd_ = -1;
  std::function<void()> also_ready_;
  Gamepad gamepad_;
  uint64_t keys_read_ = 0; // for the latency marks
  SoundDevice sound_;
};

} // namespace host
