// The window as the machine's host sees it, like a monitor on its cable:
// pixels to show, a title, the player's keys and the window's events, the
// sound device. In the window's own process (SdlMonitor), or at the other
// end of the link from the machine's process (LinkedMonitor).
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "host/native/cable/sound_output.h"
#include "host/picture/presenter.h"
#include "host/run/config/options.h"
#include "host/run/input/keystroke.h"

namespace host {

// What happened at the window, in the machine's terms.
struct WindowEvent {
  enum class Kind : uint8_t {
    key,          // a key of the keyboard (xt scan code and modifiers)
    button,       // a controller's button (SDL's number, the lock states)
    screenshot,   // F12
    focus_lost,   //
    focus_gained, //
    redraw,       // exposed, resized or full screen: draw everything again
    closed,       // the run ends
    given_key,    // a key the player's bindings already gave: a machine that
                  // ended for a load left it to the next
    key_up,       // a key of the keyboard let go (its xt scan code)
    button_up,    // a controller's button let go
  };
  Kind kind = Kind::redraw;
  Keystroke key{};
  int button = 0;
  uint8_t locks = 0;
};

class Monitor {
public:
  using Clock = std::chrono::steady_clock;
  virtual ~Monitor() = default;

  // Opens the window (named `title`). False with a one-line `error`.
  virtual bool open(const char *title, const Options &options, std::string &error) = 0;
  // How often the display shows a picture.
  virtual Clock::duration present_interval() const = 0;
  virtual void set_title(const std::string &title) = 0;
  // The next event, waiting for one until `wake` at the latest; false when
  // none came.
  virtual bool next_event(WindowEvent &event, Clock::time_point wake) = 0;
  // When a controller's held direction repeats next (Clock::time_point::max()
  // when none does): a wait ends then.
  virtual Clock::time_point next_repeat() const = 0;
  // The window's pixels to draw on, 0x00RRGGBB; false when there are none.
  virtual bool begin_picture(Presenter::Target &target) = 0;
  // The rectangles drawn since begin_picture go to the display (all of it
  // when `whole`).
  virtual void end_picture(const std::vector<Rect> &drawn, bool whole) = 0;
  virtual SoundOutput &sound() = 0;
};

} // namespace host
