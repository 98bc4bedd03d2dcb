// The home base (hangar and runway) and the target indicator in the ground
// band. The runway's x is the game state's runway x.
#pragma once
#include <cstdint>

extern int16_t g_hangar_x;                // world x, wrapped into 0..12759
extern uint16_t g_target_indicator_image; // 0 arrow right, 1 arrow left, 2 ring

void draw_hangar();
void draw_runway();
void draw_target_indicator();
