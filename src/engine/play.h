// Play mode, the frame loop and the screens around it.
#pragma once
#include <cstdint>

void start_play_mode();
void end_play_mode();
void pre_game_screen();
void new_game();
void restart_at_base();
void frame_loop();
void reset_object_set();
void wait_frame();
void timer_tick();
void disable_all_kinds();
void clear_play_area(uint8_t colour);
