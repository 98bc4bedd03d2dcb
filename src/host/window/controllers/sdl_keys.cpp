/*
 * Maps SDL's physical key positions to XT set 1 scan codes. Two ranges are handled where both
 * numberings run in step, and a table covers the rest. A key with no PC counterpart gives 0, and
 * the enhanced keyboard's grey keys carry 0xE0 in the high byte.
 */
#include "host/window/controllers/sdl_keys.h"

namespace host {

uint16_t xt_scan_code(SDL_Scancode scancode) {
  // SDL numbers 1 to 9 one after another, as XT does from 0x02, so 5 gives 0x02 + 4 = 0x06. The 0
  // key is in the table.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return static_cast<uint16_t>(0x02 + (scancode - SDL_SCANCODE_1));
  // F1 to F10 run from 0x3B to 0x44. F11 and F12 come later in XT, at 0x57 and 0x58, so they are
  // in the table.
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
    return static_cast<uint16_t>(0x3B + (scancode - SDL_SCANCODE_F1));
  switch (scancode) {
    // clang-format off
  case SDL_SCANCODE_ESCAPE: return 0x01;
  case SDL_SCANCODE_0: return 0x0B;
  case SDL_SCANCODE_MINUS: return 0x0C;
  case SDL_SCANCODE_EQUALS: return 0x0D;
  case SDL_SCANCODE_BACKSPACE: return 0x0E;
  case SDL_SCANCODE_TAB: return 0x0F;
  case SDL_SCANCODE_Q: return 0x10;
  case SDL_SCANCODE_W: return 0x11;
  case SDL_SCANCODE_E: return 0x12;
  case SDL_SCANCODE_R: return 0x13;
  case SDL_SCANCODE_T: return 0x14;
  case SDL_SCANCODE_Y: return 0x15;
  case SDL_SCANCODE_U: return 0x16;
  case SDL_SCANCODE_I: return 0x17;
  case SDL_SCANCODE_O: return 0x18;
  case SDL_SCANCODE_P: return 0x19;
  case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
  case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
  case SDL_SCANCODE_RETURN: return 0x1C;
  case SDL_SCANCODE_LCTRL: return 0x1D;
  case SDL_SCANCODE_A: return 0x1E;
  case SDL_SCANCODE_S: return 0x1F;
  case SDL_SCANCODE_D: return 0x20;
  case SDL_SCANCODE_F: return 0x21;
  case SDL_SCANCODE_G: return 0x22;
  case SDL_SCANCODE_H: return 0x23;
  case SDL_SCANCODE_J: return 0x24;
  case SDL_SCANCODE_K: return 0x25;
  case SDL_SCANCODE_L: return 0x26;
  case SDL_SCANCODE_SEMICOLON: return 0x27;
  case SDL_SCANCODE_APOSTROPHE: return 0x28;
  case SDL_SCANCODE_GRAVE: return 0x29;
  case SDL_SCANCODE_LSHIFT: return 0x2A;
  case SDL_SCANCODE_BACKSLASH: return 0x2B;
  // The extra key beside the left Shift on ISO layouts shares the backslash code, so both
  // positions give the same key.
  case SDL_SCANCODE_NONUSBACKSLASH: return 0x2B;
  case SDL_SCANCODE_Z: return 0x2C;
  case SDL_SCANCODE_X: return 0x2D;
  case SDL_SCANCODE_C: return 0x2E;
  case SDL_SCANCODE_V: return 0x2F;
  case SDL_SCANCODE_B: return 0x30;
  case SDL_SCANCODE_N: return 0x31;
  case SDL_SCANCODE_M: return 0x32;
  case SDL_SCANCODE_COMMA: return 0x33;
  case SDL_SCANCODE_PERIOD: return 0x34;
  case SDL_SCANCODE_SLASH: return 0x35;
  case SDL_SCANCODE_RSHIFT: return 0x36;
  // Keypad * has no 0xE0 prefix in set 1, unlike keypad / further down.
  case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
  case SDL_SCANCODE_LALT: return 0x38;
  case SDL_SCANCODE_SPACE: return 0x39;
  case SDL_SCANCODE_CAPSLOCK: return 0x3A;
  // Num Lock and Scroll Lock follow F10 at 0x45 and 0x46. The grey Home to Delete further down
  // reuse the keypad's low bytes, 0x47 to 0x53, behind 0xE0.
  case SDL_SCANCODE_NUMLOCKCLEAR: return 0x45;
  case SDL_SCANCODE_SCROLLLOCK: return 0x46;
  case SDL_SCANCODE_KP_7: return 0x47;
  case SDL_SCANCODE_KP_8: return 0x48;
  case SDL_SCANCODE_KP_9: return 0x49;
  case SDL_SCANCODE_KP_MINUS: return 0x4A;
  case SDL_SCANCODE_KP_4: return 0x4B;
  case SDL_SCANCODE_KP_5: return 0x4C;
  case SDL_SCANCODE_KP_6: return 0x4D;
  case SDL_SCANCODE_KP_PLUS: return 0x4E;
  case SDL_SCANCODE_KP_1: return 0x4F;
  case SDL_SCANCODE_KP_2: return 0x50;
  case SDL_SCANCODE_KP_3: return 0x51;
  case SDL_SCANCODE_KP_0: return 0x52;
  case SDL_SCANCODE_KP_PERIOD: return 0x53;
  case SDL_SCANCODE_F11: return 0x57;
  case SDL_SCANCODE_F12: return 0x58;
  // The high byte 0xE0 tells these grey keys from the keys that share their low byte: keypad Enter
  // is 0xE01C, while the main Enter is 0x1C.
  case SDL_SCANCODE_KP_ENTER: return 0xE01C;
  case SDL_SCANCODE_RCTRL: return 0xE01D;
  case SDL_SCANCODE_KP_DIVIDE: return 0xE035;
  case SDL_SCANCODE_RALT: return 0xE038;
  case SDL_SCANCODE_HOME: return 0xE047;
  case SDL_SCANCODE_UP: return 0xE048;
  case SDL_SCANCODE_PAGEUP: return 0xE049;
  case SDL_SCANCODE_LEFT: return 0xE04B;
  case SDL_SCANCODE_RIGHT: return 0xE04D;
  case SDL_SCANCODE_END: return 0xE04F;
  case SDL_SCANCODE_DOWN: return 0xE050;
  case SDL_SCANCODE_PAGEDOWN: return 0xE051;
  case SDL_SCANCODE_INSERT: return 0xE052;
  case SDL_SCANCODE_DELETE: return 0xE053;
  // Keys that are not listed, such as Print Screen, Pause and the Windows keys, give 0.
  default: return 0;
    // clang-format on
  }
}

} // namespace host
