// The bindings name keys and buttons as SDL does, without SDL (the page
// parses them too): every name SDL gives a key of the PC keyboard, or a
// game controller's button, must mean that key or button.
#include <gtest/gtest.h>

#include <SDL.h>

#include "host/run/input/bindings.h"
#include "host/window/controllers/sdl_keys.h"

namespace {

TEST(SdlNames, EveryKeyOfThePcKeyboardByItsSdlName) {
  int named = 0;
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    auto scancode = static_cast<SDL_Scancode>(code);
    uint16_t scan = host::xt_scan_code(scancode);
    const char *name = SDL_GetScancodeName(scancode);
    if (!scan || !name || !*name)
      continue;
    EXPECT_EQ(host::scan_code_of_key_name(name), scan) << name;
    // SDL_GetKeyFromName takes its names in any case.
    std::string lower = name;
    for (char &c : lower)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(host::scan_code_of_key_name(lower), scan) << lower;
    ++named;
  }
  EXPECT_GT(named, 80); // the whole keyboard, not a few keys
}

TEST(SdlNames, EveryControllerButtonByItsSdlName) {
  ASSERT_EQ(host::kButtons, SDL_CONTROLLER_BUTTON_MAX);
  for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
    const char *name =
        SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(host::button_of_name(name), button) << name;
    EXPECT_STREQ(host::button_name(button), name);
  }
}

} // namespace
