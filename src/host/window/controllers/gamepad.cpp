/*
 * Turns SDL game controller events into key presses. D-pad buttons and the left stick become four
 * directions; other buttons go by their SDL number to the button sink, or to the bindings. held()
 * is the union over every open controller, and update_directions compares it with a snapshot taken
 * before each change, so a direction held on two controllers presses and lets go once. The last
 * direction to arrive repeats through repeat() and next_repeat().
 */
#include "host/window/controllers/gamepad.h"

#include "host/run/input/keystroke.h"

namespace host {

namespace {

// The d-pad's direction for a button; -1 for other buttons.
int direction_of_button(int button) {
  // The order up, down, left, right matches the Direction enum and SDL's d-pad button numbers,
  // which press_direction and update_directions rely on when they add a direction to
  // SDL_CONTROLLER_BUTTON_DPAD_UP.
  switch (button) {
    // clang-format off
  case SDL_CONTROLLER_BUTTON_DPAD_UP: return 0;
  case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return 1;
  case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return 2;
  case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return 3;
  default: return -1;
    // clang-format on
  }
}

} // namespace

// As the keyboard would give the key with no other key held: only the lock
// states count.
bool Gamepad::press_button(int button) {
  // Only Num Lock and Caps Lock pass on: Shift, Ctrl or Alt held on the keyboard do not change
  // what the button gives.
  SDL_Keymod held = SDL_GetModState();
  uint8_t locks =
      static_cast<uint8_t>((held & KMOD_NUM ? kNumLock : 0) | (held & KMOD_CAPS ? kCapsLock : 0));
  if (button_sink_) {
    button_sink_(button, locks);
    return true;
  }
  std::optional<Keystroke> key = Bindings().button(button, false, locks);
  return key && press(*key).has_value();
}

void Gamepad::release_button(int button) {
  if (release_sink_)
    release_sink_(button);
}

bool Gamepad::handle(const SDL_Event &event, Clock::time_point now) {
  switch (event.type) {
  case SDL_CONTROLLERDEVICEADDED:
    open(event.cdevice.which);
    return false;
  // The snapshot comes before closing, so directions that the removed controller held are let go
  // and stop repeating, unless another controller still holds them.
  case SDL_CONTROLLERDEVICEREMOVED: {
    auto before = held();
    close(event.cdevice.which);
    return update_directions(before, now);
  }
  case SDL_CONTROLLERBUTTONDOWN:
  case SDL_CONTROLLERBUTTONUP: {
    auto found = controllers_.find(event.cbutton.which);
    if (found == controllers_.end())
      return false;
    bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
    if (int direction = direction_of_button(event.cbutton.button); direction >= 0) {
      auto before = held();
      found->second.pad[direction] = down;
      return update_directions(before, now);
    }
    // The release sink hears every button let go, but only a press can put a keystroke in, so a
    // button-up returns false.
    if (!down)
      release_button(event.cbutton.button);
    return down && press_button(event.cbutton.button);
  }
  case SDL_CONTROLLERAXISMOTION: {
    auto found = controllers_.find(event.caxis.which);
    if (found == controllers_.end())
      return false;
    auto before = held();
    move_stick(found->second, event.caxis.axis, event.caxis.value);
    return update_directions(before, now);
  }
  default:
    return false;
  }
}

bool Gamepad::repeat(Clock::time_point now) {
  if (repeating_ < 0 || now < repeat_due_)
    return false;
  // Due times step from the last one, so the pace stays even when repeat() is called late. Due at
  // 1000 ms and called at 1030, the next is 1100. Called at 5000, the step gives 1100, which is
  // past, so the next is 5100.
  repeat_due_ += kRepeatInterval;
  // After a long wait (a pause), one repeat, not a burst.
  if (repeat_due_ <= now)
    repeat_due_ = now + kRepeatInterval;
  return press_direction(repeating_);
}

Gamepad::Clock::time_point Gamepad::next_repeat() const {
  return repeating_ < 0 ? Clock::time_point::max() : repeat_due_;
}

void Gamepad::close_all() {
  for (auto &[id, controller] : controllers_)
    SDL_GameControllerClose(controller.handle);
  controllers_.clear();
  repeating_ = -1;
}

void Gamepad::open(int device_index) {
  SDL_GameController *handle = SDL_GameControllerOpen(device_index);
  if (!handle)
    return;
  SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle));
  auto [at, added] = controllers_.try_emplace(id);
  if (added)
    at->second.handle = handle;
  else
    SDL_GameControllerClose(handle); // already open: SDL counted it twice
}

void Gamepad::close(SDL_JoystickID id) {
  auto found = controllers_.find(id);
  if (found == controllers_.end())
    return;
  SDL_GameControllerClose(found->second.handle);
  controllers_.erase(found);
}

void Gamepad::move_stick(Controller &controller, int axis, int value) {
  int minus, plus;
  if (axis == SDL_CONTROLLER_AXIS_LEFTX)
    minus = left, plus = right;
  else if (axis == SDL_CONTROLLER_AXIS_LEFTY)
    minus = up, plus = down;
  else
    return;
  bool &toward_minus = controller.stick[minus], &toward_plus = controller.stick[plus];
  // With kPushed 16000 and kReleased 8000, a stick at 20000 sets plus, and falling to 12000 keeps
  // it; below 8000 it clears. Crossing straight to the other side switches over in one event.
  if (value >= kPushed) {
    toward_plus = true;
    toward_minus = false;
  } else if (value <= -kPushed) {
    toward_minus = true;
    toward_plus = false;
  } else {
    toward_plus = toward_plus && value >= kReleased;
    toward_minus = toward_minus && value <= -kReleased;
  }
}

bool Gamepad::update_directions(const std::array<bool, kDirections> &before,
                                Clock::time_point now) {
  auto after = held();
  bool arrived = false;
  for (int direction = 0; direction < kDirections; ++direction) {
    if (after[direction] && !before[direction]) {
      arrived = press_direction(direction) || arrived;
      repeating_ = direction;
      repeat_due_ = now + kRepeatDelay;
    } else if (!after[direction] && before[direction]) {
      release_button(SDL_CONTROLLER_BUTTON_DPAD_UP + direction);
      if (repeating_ == direction)
        repeating_ = -1; // as on a PC keyboard: the key still held does not take over
    }
  }
  return arrived;
}

std::array<bool, Gamepad::kDirections> Gamepad::held() const {
  std::array<bool, kDirections> any{};
  for (const auto &[id, controller] : controllers_)
    for (int direction = 0; direction < kDirections; ++direction)
      any[direction] = any[direction] || controller.pad[direction] || controller.stick[direction];
  return any;
}

bool Gamepad::press_direction(int direction) {
  return press_button(SDL_CONTROLLER_BUTTON_DPAD_UP + direction);
}

} // namespace host
