// The frame loop, the pre-game screen and the start of a game or a life.
#pragma once

void pre_game_screen();
void new_game();
void restart_at_base();
void frame_loop();
