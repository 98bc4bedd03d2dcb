// A name typed into the score table with a controller alone: the game's own
// name entry in a window (SDL's dummy drivers) with a virtual controller,
// one button change at each of the program's waits.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "display/build.h"
#include "display/display.h"
#include "host/fixture_runner.h"
#include "host/native/machine/window_host.h"
#include "host/picture/font.h"
#include "host/window/controllers/virtual_controller.h"
#include "host/window/screen/sdl_monitor.h"
#include "pc/pc.h"
#include "scores/scores.h"
#include "textui/screen.h"
#include "world/game_state.h"

namespace {

// The window, with something done before each of its waits.
class DrivenWindow : public host::WindowHost {
public:
  using WindowHost::WindowHost;
  std::function<void()> before_wait;
  using WindowHost::text_strip;

protected:
  pc::Time wait_until(pc::Time until) override {
    if (before_wait)
      before_wait();
    return WindowHost::wait_until(until);
  }
};

TEST(ControllerName, TypedWithTheStripAloneIsSavedInTheScoreFile) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  std::string error;
  std::optional<host::Font> font = host::load_font(host::kDefaultFontPath, error);
  ASSERT_TRUE(font) << error;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(fixture::scratch_dir().c_str()), 0);

  host::Options options;
  options.scale = 1;
  options.fm_card = false;
  auto window =
      std::make_unique<DrivenWindow>("KXTEST", options, std::vector<host::Action>{}, *font);
  window->use_monitor(std::make_unique<host::SdlMonitor>());
  ASSERT_TRUE(window->open(error)) << error;
  pc::MachineConfig config;
  config.fm_card = false;
  config.fm_output = false;
  pc::power_on(config, window.get());
  window->begin();
  window->start();
  select_build(DisplayAdapter::ega_hi);
  reset_game_state();
  set_text_mode();
  select_text_memory();
  clear_text_screen();
  load_scores();

  int device = plug_in_virtual_controller();
  ASSERT_GE(device, 0) << SDL_GetError();
  pc::halt(); // the window opens it
  SDL_Joystick *joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(joystick, nullptr);

  // Each press is let go at the next wait. The strip starts on the space:
  // A, B (deleted with X), then the small letters' row for "ce".
  const SDL_GameControllerButton presses[] = {
      SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
      SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
      SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
      SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_START,
      SDL_CONTROLLER_BUTTON_A, // the review's "any key": the strip has gone
  };
  std::deque<SDL_GameControllerButton> to_press(std::begin(presses), std::end(presses));
  int held = -1;
  std::vector<bool> strip_shown; // at each press
  window->before_wait = [&] {
    if (held >= 0) {
      SDL_JoystickSetVirtualButton(joystick, held, 0);
      held = -1;
    } else if (!to_press.empty()) {
      held = to_press.front();
      to_press.pop_front();
      strip_shown.push_back(window->text_strip() != nullptr);
      SDL_JoystickSetVirtualButton(joystick, held, 1);
    }
  };
  g.score = 1000;
  check_high_score();
  window->before_wait = nullptr;
  EXPECT_TRUE(to_press.empty());
  std::vector<bool> expected(std::size(presses), true);
  expected.back() = false;
  EXPECT_EQ(strip_shown, expected);
  EXPECT_EQ(window->text_strip(), nullptr); // in play again

  save_scores(0);
  std::ifstream file("KESTRAX.SCR", std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  ASSERT_GE(bytes.str().size(), 2u + kNameField);
  EXPECT_EQ(bytes.str().substr(2, 26), "Ace" + std::string(22, '.') + '\0');

  pc::MachineConfig off;
  off.fm_card = false;
  pc::power_on(off, nullptr);
  window.reset();
  EXPECT_EQ(chdir(cwd), 0);
}

} // namespace
