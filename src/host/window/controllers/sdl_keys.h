// The window's keyboard: SDL's physical key positions as XT scan codes.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace host {

// The XT (set 1) scan code, 0xE0xx for the enhanced keyboard's grey keys;
// 0 for keys the PC keyboard does not have.
uint16_t xt_scan_code(SDL_Scancode scancode);

} // namespace host
