// window/controllers/: the player's hands. Game controllers as keys
// (gamepad.h) and SDL's physical keys as scan codes (sdl_keys.h).
//
// Game controllers (anything SDL knows as one, plugged in before or during
// play) as keys: d-pad and left stick the arrows, A Space, B Enter, Start P,
// Back Esc, the shoulder buttons Home and PgUp. A held direction repeats
// as a held key does on a PC keyboard.
#pragma once
#include <SDL.h>

#include <array>
#include <chrono>
#include <functional>
#include <map>

#include "host/run/input/bindings.h"

namespace host {

class Gamepad {
public:
  using Clock = std::chrono::steady_clock;

  // The typematic of a PC keyboard: first repeat after about half a
  // second, then about ten a second.
  static constexpr auto kRepeatDelay = std::chrono::milliseconds(500);
  static constexpr auto kRepeatInterval = std::chrono::milliseconds(100);
  // The stick counts as pushed past kPushed and as let go below kReleased,
  // so that a stick resting near the edge does not chatter.
  static constexpr int kPushed = 16000;
  static constexpr int kReleased = 8000;

  Gamepad() = default;
  Gamepad(const Gamepad &) = delete;
  Gamepad &operator=(const Gamepad &) = delete;
  ~Gamepad() { close_all(); }

  // Where the presses go (the button as SDL numbers it, the keyboard's lock
  // states): the window hands them to its session, which applies the
  // player's bindings and records the keystrokes; without a sink the
  // button's own key goes straight into the BIOS buffer.
  using ButtonSink = std::function<void(int button, uint8_t locks)>;
  void set_button_sink(ButtonSink sink) { button_sink_ = std::move(sink); }
  // Where a button let go is told (for a `hold` binding), when anywhere.
  using ReleaseSink = std::function<void(int button)>;
  void set_release_sink(ReleaseSink sink) { release_sink_ = std::move(sink); }

  // Takes controller events (others are left alone). Returns true when a
  // keystroke went in.
  bool handle(const SDL_Event &event, Clock::time_point now);
  // The held direction's repeat, when due. Returns true when one went in.
  bool repeat(Clock::time_point now);
  // When the next repeat is due; Clock::time_point::max() when none is.
  Clock::time_point next_repeat() const;
  // Closes the controllers (before SDL goes away).
  void close_all();

private:
  enum Direction { up, down, left, right, kDirections };
  struct Controller {
    SDL_GameController *handle = nullptr;
    std::array<bool, kDirections> pad{};   // d-pad buttons held
    std::array<bool, kDirections> stick{}; // stick pushed that way
  };

  void open(int device_index);
  void close(SDL_JoystickID id);
  // The stick's axis moved: updates its two directions with hysteresis.
  void move_stick(Controller &controller, int axis, int value);
  // Presses what became held since `before`; lets go of what no longer is.
  bool update_directions(const std::array<bool, kDirections> &before, Clock::time_point now);
  std::array<bool, kDirections> held() const;
  bool press_direction(int direction);
  bool press_button(int button);
  void release_button(int button);

  std::map<SDL_JoystickID, Controller> controllers_;
  int repeating_ = -1; // the direction that repeats (the last one pressed)
  Clock::time_point repeat_due_{};
  ButtonSink button_sink_;
  ReleaseSink release_sink_;
};

} // namespace host
