// The descriptor of the window's connection to its display server, where
// SDL shows it through X11 (-1 elsewhere): a wait that must see the
// display's events and another descriptor at once polls both.
#pragma once
#include <SDL.h>

namespace host {

int display_connection(SDL_Window *window);

} // namespace host
