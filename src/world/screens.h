// Which screen the game shows: set where each screen starts, read by the
// state capture.
#pragma once
#include <cstdint>

enum class Screen : uint8_t { pre_game, briefing, playing, bonus_jets, bonus_saucers, game_over };

extern Screen g_screen;

const char *screen_name(Screen screen);
