// Game controllers through SDL's virtual joystick: buttons and directions
// become the keyboard's key words in the BIOS buffer; a held direction
// repeats as a PC keyboard's key does.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "host/window/controllers/gamepad.h"
#include "host/window/controllers/virtual_controller.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace {

using namespace std::chrono_literals;
using Clock = host::Gamepad::Clock;

// A machine to type into and one virtual controller, plugged in.
class GamepadTest : public ::testing::Test {
protected:
  void SetUp() override {
    pc::MachineConfig config;
    config.fm_card = false;
    pc::power_on(config, nullptr);
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    device_ = plug_in_virtual_controller();
    ASSERT_GE(device_, 0) << SDL_GetError();
    feed();
    joystick_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device_));
    ASSERT_NE(joystick_, nullptr);
  }
  void TearDown() override {
    gamepad_.close_all();
    SDL_Quit();
  }

  // Passes SDL's pending events to the gamepad at `now`.
  void feed() {
    SDL_GameControllerUpdate();
    SDL_Event event;
    while (SDL_PollEvent(&event))
      gamepad_.handle(event, now_);
  }
  void button(int which, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, which, down);
    feed();
  }
  void axis(int which, int value) {
    SDL_JoystickSetVirtualAxis(joystick_, which, static_cast<Sint16>(value));
    feed();
  }
  // The key words in the BIOS buffer, taken out.
  std::vector<uint16_t> typed() {
    std::vector<uint16_t> words;
    for (uint16_t word; pc::keyboard::take(word);)
      words.push_back(word);
    return words;
  }

  host::Gamepad gamepad_;
  int device_ = -1;
  SDL_Joystick *joystick_ = nullptr;
  Clock::time_point now_ = Clock::time_point{} + 1h;
};

TEST_F(GamepadTest, ButtonsGiveTheKeyboardsKeyWords) {
  struct Case {
    int button;
    std::vector<uint16_t> words; // as the keyboard gives them
  };
  const Case cases[] = {
      {SDL_CONTROLLER_BUTTON_A, {0x3920}},             // Space
      {SDL_CONTROLLER_BUTTON_B, {0x1C0D}},             // Enter
      {SDL_CONTROLLER_BUTTON_START, {0x1970}},         // p
      {SDL_CONTROLLER_BUTTON_BACK, {0x011B}},          // Esc
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {0x4700}},  // Home
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {0x4900}}, // PgUp
      {SDL_CONTROLLER_BUTTON_DPAD_UP, {0x4800}},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {0x5000}},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {0x4B00}},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {0x4D00}},
      {SDL_CONTROLLER_BUTTON_X, {}}, // no game key
      {SDL_CONTROLLER_BUTTON_Y, {}},
      {SDL_CONTROLLER_BUTTON_GUIDE, {}},
  };
  for (const Case &c : cases) {
    button(c.button, true);
    button(c.button, false); // letting go types nothing
    EXPECT_EQ(typed(), c.words) << "button " << c.button;
  }
}

TEST_F(GamepadTest, StickPushesPastTheDeadZoneWithHysteresis) {
  struct Step {
    int axis, value;
    std::vector<uint16_t> words;
  };
  const Step steps[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, 12000, {}},        // inside the dead zone
      {SDL_CONTROLLER_AXIS_LEFTX, 20000, {0x4D00}},  // right
      {SDL_CONTROLLER_AXIS_LEFTX, 9000, {}},         // eased back, still held
      {SDL_CONTROLLER_AXIS_LEFTX, 20000, {}},        // so no second press
      {SDL_CONTROLLER_AXIS_LEFTX, 5000, {}},         // let go
      {SDL_CONTROLLER_AXIS_LEFTX, 17000, {0x4D00}},  // pushed again
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, {0x4B00}}, // flicked over: left
      {SDL_CONTROLLER_AXIS_LEFTY, -20000, {0x4800}}, // up, with left held
      {SDL_CONTROLLER_AXIS_LEFTY, 32767, {0x5000}},  // down
      {SDL_CONTROLLER_AXIS_RIGHTX, 32767, {}},       // the right stick is no key
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, {}},
  };
  for (const Step &step : steps) {
    axis(step.axis, step.value);
    EXPECT_EQ(typed(), step.words) << "axis " << step.axis << " at " << step.value;
  }
}

TEST_F(GamepadTest, StickAndPadTogetherAreOneKey) {
  button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false); // the stick still holds it
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  EXPECT_EQ(typed(), (std::vector<uint16_t>{0x4D00, 0x4D00}));
}

TEST_F(GamepadTest, AHeldDirectionRepeatsLikeAKeyboard) {
  const Clock::time_point pressed = now_;
  button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  EXPECT_EQ(gamepad_.next_repeat(), pressed + 500ms);
  // One second in steps of 10 ms: the press, the first repeat at 500 ms,
  // then one every 100 ms.
  int repeats = 0;
  for (auto t = pressed + 10ms; t <= pressed + 1000ms; t += 10ms)
    repeats += gamepad_.repeat(t);
  EXPECT_EQ(repeats, 6);
  EXPECT_EQ(typed(), std::vector<uint16_t>(7, 0x4800));

  // A second direction takes over the repeat; letting go of it stops the
  // repeat, though the first is still held (as on a PC keyboard).
  now_ = pressed + 1000ms;
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  EXPECT_FALSE(gamepad_.repeat(now_ + 499ms));
  EXPECT_TRUE(gamepad_.repeat(now_ + 500ms));
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  EXPECT_EQ(gamepad_.next_repeat(), Clock::time_point::max());
  EXPECT_FALSE(gamepad_.repeat(now_ + 5s));
  EXPECT_EQ(typed(), (std::vector<uint16_t>{0x4B00, 0x4B00}));

  // After a long wait (the machine paused) one repeat, not a burst.
  button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  EXPECT_TRUE(gamepad_.repeat(now_ + 10s));
  EXPECT_FALSE(gamepad_.repeat(now_ + 10s + 50ms));
  EXPECT_TRUE(gamepad_.repeat(now_ + 10s + 100ms));
}

TEST_F(GamepadTest, ControllersComeAndGoDuringPlay) {
  button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  typed();
  // Unplugged while held: no key is left repeating.
  ASSERT_EQ(SDL_JoystickDetachVirtual(device_), 0);
  feed();
  EXPECT_EQ(gamepad_.next_repeat(), Clock::time_point::max());

  // A second controller plugged in during play works at once.
  int second = plug_in_virtual_controller();
  ASSERT_GE(second, 0);
  feed();
  joystick_ = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(second));
  ASSERT_NE(joystick_, nullptr);
  button(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_EQ(typed(), std::vector<uint16_t>{0x3920});
}

} // namespace
