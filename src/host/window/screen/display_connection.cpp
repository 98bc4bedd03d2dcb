/*
 * Asks SDL which window system shows the window and, only where it is X11, returns the descriptor
 * of the X connection; otherwise -1.
 */
#include "host/window/screen/display_connection.h"

#include <SDL_syswm.h>

namespace host {

int display_connection(SDL_Window *window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    return ConnectionNumber(info.info.x11.display);
#else
  (void)window;
#endif
  return -1;
}

} // namespace host
