// The frame loop, the pre-game screen and the start of a game or a life.
#pragma once
#include <cstdint>

void pre_game_screen();
void new_game();
void restart_at_base();
void frame_loop();
void reset_object_set();
void disable_all_kinds();
void clear_play_area(uint8_t colour);
