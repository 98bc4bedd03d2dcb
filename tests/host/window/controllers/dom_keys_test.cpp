/*
 * Checks that the page's table from DOM key codes to XT scan codes agrees with the window's table
 * from SDL scancodes, so one physical key types the same thing in both. Letters, digits and
 * function keys are checked by building both names in loops over ranges where SDL's scancodes are
 * consecutive; the remaining keys come from a table of pairs. A second test feeds codes that are
 * malformed or name keys a PC keyboard lacks, and each must map to 0.
 */
#include <SDL.h>

#include <string>

#include <gtest/gtest.h>

#include "host/page/dom_keys.h"
#include "host/window/controllers/sdl_keys.h"

namespace {

// The page and the window give the same physical key the same scan code.
TEST(DomKeys, SameScanCodesAsTheWindow) {
  // SDL_SCANCODE_A to SDL_SCANCODE_Z are consecutive, so 'C' is SDL_SCANCODE_A + 2 and is compared
  // with "KeyC".
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    EXPECT_EQ(host::xt_scan_code_of_dom_code(std::string("Key") + letter),
              host::xt_scan_code(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - 'A'))))
        << letter;
  // Only 1 to 9 here: SDL puts SDL_SCANCODE_0 after SDL_SCANCODE_9, so "Digit0" is checked in the
  // table below.
  for (char digit = '1'; digit <= '9'; ++digit)
    EXPECT_EQ(host::xt_scan_code_of_dom_code(std::string("Digit") + digit),
              host::xt_scan_code(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (digit - '1'))))
        << digit;
  // F1 to F12 are consecutive in SDL, so f = 5 gives SDL_SCANCODE_F1 + 4 against "F5".
  for (int f = 1; f <= 12; ++f)
    EXPECT_EQ(host::xt_scan_code_of_dom_code("F" + std::to_string(f)),
              host::xt_scan_code(static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + f - 1)))
        << f;
  // Keys whose DOM code follows no pattern, each with the SDL scancode of the same physical key.
  const struct {
    const char *code;
    SDL_Scancode sdl;
  } named[] = {
      {"Digit0", SDL_SCANCODE_0},
      {"Escape", SDL_SCANCODE_ESCAPE},
      {"Minus", SDL_SCANCODE_MINUS},
      {"Equal", SDL_SCANCODE_EQUALS},
      {"Backspace", SDL_SCANCODE_BACKSPACE},
      {"Tab", SDL_SCANCODE_TAB},
      {"BracketLeft", SDL_SCANCODE_LEFTBRACKET},
      {"BracketRight", SDL_SCANCODE_RIGHTBRACKET},
      {"Enter", SDL_SCANCODE_RETURN},
      {"ControlLeft", SDL_SCANCODE_LCTRL},
      {"Semicolon", SDL_SCANCODE_SEMICOLON},
      {"Quote", SDL_SCANCODE_APOSTROPHE},
      {"Backquote", SDL_SCANCODE_GRAVE},
      {"ShiftLeft", SDL_SCANCODE_LSHIFT},
      {"Backslash", SDL_SCANCODE_BACKSLASH},
      {"IntlBackslash", SDL_SCANCODE_NONUSBACKSLASH},
      {"Comma", SDL_SCANCODE_COMMA},
      {"Period", SDL_SCANCODE_PERIOD},
      {"Slash", SDL_SCANCODE_SLASH},
      {"ShiftRight", SDL_SCANCODE_RSHIFT},
      {"NumpadMultiply", SDL_SCANCODE_KP_MULTIPLY},
      {"AltLeft", SDL_SCANCODE_LALT},
      {"Space", SDL_SCANCODE_SPACE},
      {"CapsLock", SDL_SCANCODE_CAPSLOCK},
      {"NumLock", SDL_SCANCODE_NUMLOCKCLEAR},
      {"ScrollLock", SDL_SCANCODE_SCROLLLOCK},
      {"Numpad0", SDL_SCANCODE_KP_0},
      {"Numpad1", SDL_SCANCODE_KP_1},
      {"Numpad2", SDL_SCANCODE_KP_2},
      {"Numpad3", SDL_SCANCODE_KP_3},
      {"Numpad4", SDL_SCANCODE_KP_4},
      {"Numpad5", SDL_SCANCODE_KP_5},
      {"Numpad6", SDL_SCANCODE_KP_6},
      {"Numpad7", SDL_SCANCODE_KP_7},
      {"Numpad8", SDL_SCANCODE_KP_8},
      {"Numpad9", SDL_SCANCODE_KP_9},
      {"NumpadSubtract", SDL_SCANCODE_KP_MINUS},
      {"NumpadAdd", SDL_SCANCODE_KP_PLUS},
      {"NumpadDecimal", SDL_SCANCODE_KP_PERIOD},
      {"NumpadEnter", SDL_SCANCODE_KP_ENTER},
      {"NumpadDivide", SDL_SCANCODE_KP_DIVIDE},
      {"ControlRight", SDL_SCANCODE_RCTRL},
      {"AltRight", SDL_SCANCODE_RALT},
      {"Home", SDL_SCANCODE_HOME},
      {"End", SDL_SCANCODE_END},
      {"PageUp", SDL_SCANCODE_PAGEUP},
      {"PageDown", SDL_SCANCODE_PAGEDOWN},
      {"ArrowUp", SDL_SCANCODE_UP},
      {"ArrowDown", SDL_SCANCODE_DOWN},
      {"ArrowLeft", SDL_SCANCODE_LEFT},
      {"ArrowRight", SDL_SCANCODE_RIGHT},
      {"Insert", SDL_SCANCODE_INSERT},
      {"Delete", SDL_SCANCODE_DELETE},
  };
  for (const auto &key : named) {
    // Without this, a pair that both tables map to 0 would pass the equality below.
    EXPECT_NE(host::xt_scan_code(key.sdl), 0) << key.code;
    EXPECT_EQ(host::xt_scan_code_of_dom_code(key.code), host::xt_scan_code(key.sdl)) << key.code;
  }
}

TEST(DomKeys, KeysThePcDoesNotHaveGiveNothing) {
  // The empty code, a bare prefix, a second letter, lower case, a digit or letter of the wrong
  // kind, F numbers outside 1 to 12, trailing characters, and keys absent from a PC keyboard must
  // all give 0.
  for (const char *code : {"", "Key", "KeyAB", "Keya", "Key1", "Digit", "DigitA", "F0", "F13",
                           "F1x", "MetaLeft", "ContextMenu", "Fn", "Unidentified"})
    EXPECT_EQ(host::xt_scan_code_of_dom_code(code), 0) << code;
}

} // namespace
