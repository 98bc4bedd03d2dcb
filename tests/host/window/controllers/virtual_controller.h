// A virtual joystick that SDL maps as a game controller, as if plugged in:
// button i is the controller's button i, axis i its axis i. Returns its
// device index, or -1 (SDL_GetError says why).
#pragma once
#include <SDL.h>

inline int plug_in_virtual_controller() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "virtual pad";
  return SDL_JoystickAttachVirtualEx(&desc);
}
