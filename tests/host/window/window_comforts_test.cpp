// The window's comforts through synthetic SDL events, on SDL's dummy video
// and sound drivers: F12 screenshots, the pause while the window has no
// focus, a controller plugged in during play, the player's bindings.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "host/fixture_runner.h"
#include "host/native/machine/window_host.h"
#include "host/picture/font.h"
#include "host/run/config/settings.h"
#include "host/window/controllers/virtual_controller.h"
#include "host/window/screen/sdl_monitor.h"
#include "pc/keyboard.h"
#include "pc/pc.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class WindowComforts : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The dummy window never has the focus SDL wants for controller input.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    std::string error;
    font_ = host::load_font(host::kDefaultFontPath, error);
    ASSERT_TRUE(font_) << error;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    cwd_ = cwd;
    dir_ = fixture::scratch_dir();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    pc::MachineConfig off;
    off.fm_card = false;
    pc::power_on(off, nullptr);
    window_.reset();
    EXPECT_EQ(chdir(cwd_.c_str()), 0);
    for (const char *name :
         {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS"})
      unsetenv(name);
  }

  // A window with sound on a powered EGA machine showing its text screen.
  void start() {
    options_.scale = 1;
    window_ =
        std::make_unique<host::WindowHost>("KXTEST", options_, std::vector<host::Action>{}, *font_);
    std::string error;
    window_->use_monitor(std::make_unique<host::SdlMonitor>());
    ASSERT_TRUE(window_->open(error)) << error;
    pc::MachineConfig config;
    config.fm_output = window_->has_sound();
    pc::power_on(config, window_.get());
    window_->begin();
    window_->start();
  }

  static void push_window_event(SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<Uint8>(what);
    SDL_PushEvent(&event);
  }
  static void push_key(SDL_Scancode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = key;
    SDL_PushEvent(&event);
  }

  host::Options options_;
  std::optional<host::Font> font_;
  std::unique_ptr<host::WindowHost> window_;
  std::string cwd_, dir_;
};

TEST_F(WindowComforts, F12SavesTheScreenAndNeverReachesTheGame) {
  start();
  pc::poke(0xB800, 0, 'K');
  pc::poke(0xB800, 1, 0x1E);
  fixture::write_file("screenshots", ""); // not yet a folder: trouble, reported
  testing::internal::CaptureStderr();
  push_key(SDL_SCANCODE_F12);
  pc::halt();
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("KXTEST: no screenshot: ", 0), 0u);

  ASSERT_EQ(unlink("screenshots"), 0);
  testing::internal::CaptureStderr();
  for (int shot = 0; shot < 2; ++shot) {
    push_key(SDL_SCANCODE_F12);
    pc::halt();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "KXTEST: screenshot screenshots/kestrax-0001.png\n"
            "KXTEST: screenshot screenshots/kestrax-0002.png\n");
  EXPECT_EQ(pc::keys_waiting(), 0);
  // At the adapter's own size, as a script's capture: the text screen,
  // yellow on blue in the first cell.
  fixture::Png png = fixture::read_png("screenshots/kestrax-0001.png");
  ASSERT_EQ(png.width, 720);
  ASSERT_EQ(png.height, 400);
  EXPECT_EQ(png.at(8, 0), 0x0000AAu);
  // Keys other than F12 still go in.
  push_key(SDL_SCANCODE_A);
  pc::halt();
  EXPECT_EQ(pc::keys_waiting(), 1);
}

TEST_F(WindowComforts, LosingFocusStopsClockAndSoundUntilItComesBack) {
  options_.pause_unfocused = true;
  start();
  ASSERT_TRUE(window_->has_sound()) << "SDL's dummy sound driver";
  pc::halt();
  uint32_t ticks = pc::ticks();
  pc::Time time = pc::now();
  bool playing_while_away = true;
  std::thread away([&] {
    std::this_thread::sleep_for(300ms);
    playing_while_away = window_->sound_playing();
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  });
  push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  auto before = Clock::now();
  pc::halt(); // waits out the time without focus
  auto waited = Clock::now() - before;
  away.join();
  EXPECT_GE(waited, 300ms);
  EXPECT_FALSE(playing_while_away);
  EXPECT_TRUE(window_->sound_playing());
  // The machine went on where it was: one tick further, not the 300 ms.
  EXPECT_EQ(pc::ticks(), ticks + 1);
  EXPECT_EQ(pc::now(), time + pc::kTickPeriod);
}

TEST_F(WindowComforts, WithoutTheSettingLosingFocusChangesNothing) {
  start();
  pc::halt();
  std::mutex mutex;
  std::condition_variable done;
  bool halted = false, had_to_wake = false;
  std::thread away([&] {
    std::unique_lock lock(mutex);
    // Only a window that wrongly paused needs focus back to go on.
    had_to_wake = !done.wait_for(lock, 10s, [&] { return halted; });
    if (had_to_wake)
      push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
  });
  push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
  pc::halt();
  {
    std::lock_guard lock(mutex);
    halted = true;
  }
  done.notify_one();
  away.join();
  EXPECT_FALSE(had_to_wake);
  EXPECT_TRUE(window_->sound_playing());
}

TEST_F(WindowComforts, AControllerPluggedInDuringPlayTypes) {
  start();
  int device = plug_in_virtual_controller();
  ASSERT_GE(device, 0) << SDL_GetError();
  pc::halt(); // the window opens it
  SDL_Joystick *joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(joystick, nullptr);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  pc::halt();
  uint16_t word = 0;
  ASSERT_TRUE(pc::keyboard::take(word));
  EXPECT_EQ(word, 0x3920);
}

// The bindings hold in a graphics mode only: the keyboard's J and the
// controller's X fire in play, and are themselves in text mode.
TEST_F(WindowComforts, BindingsHoldInPlayOnly) {
  std::vector<std::string> arguments{"KXTEST"};
  std::string error;
  ASSERT_TRUE(
      host::parse_settings("key.Space = J\nbutton.Space = x\n", "k.conf", arguments, error));
  std::vector<char *> argv;
  for (std::string &argument : arguments)
    argv.push_back(argument.data());
  ASSERT_TRUE(host::parse_options(static_cast<int>(argv.size()), argv.data(), options_, error));
  start();
  int device = plug_in_virtual_controller();
  ASSERT_GE(device, 0) << SDL_GetError();
  pc::halt();
  SDL_Joystick *joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(joystick, nullptr);
  auto typed = [&] {
    push_key(SDL_SCANCODE_J);
    pc::halt();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_X, 1);
    pc::halt();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_X, 0);
    pc::halt();
    std::vector<uint16_t> words;
    for (uint16_t word; pc::keyboard::take(word);)
      words.push_back(word);
    return words;
  };
  // Text without a cursor, as the menus show it (with one, the program
  // waits for text and X deletes).
  pc::bios_set_cursor_type(0x20, 0x20);
  EXPECT_EQ(typed(), std::vector<uint16_t>{0x246A}); // text: J is J, X nothing
  pc::bios_set_video_mode(0x10);
  EXPECT_EQ(typed(), (std::vector<uint16_t>{0x3920, 0x3920}));
  pc::bios_set_video_mode(3);
  EXPECT_EQ(typed(), (std::vector<uint16_t>{0x246A, 0x0E08})); // the cursor is back
  pc::bios_set_cursor_type(0x20, 0x20);
  EXPECT_EQ(typed(), std::vector<uint16_t>{0x246A});
}

} // namespace
