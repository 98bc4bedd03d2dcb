/*
 * Holds the current screen, starting at pre_game, and names each value as text; a value outside
 * the enum gives an empty string.
 */
#include "world/screens.h"

Screen g_screen = Screen::pre_game;

const char *screen_name(Screen screen) {
  switch (screen) {
  case Screen::pre_game:
    return "pre_game";
  case Screen::briefing:
    return "briefing";
  case Screen::playing:
    return "playing";
  case Screen::bonus_jets:
    return "bonus_jets";
  case Screen::bonus_saucers:
    return "bonus_saucers";
  case Screen::game_over:
    return "game_over";
  }
  return "";
}
