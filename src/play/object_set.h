// What every screen of play starts from: the enable flags all off, the play
// area cleared, and a fresh object set (a new landscape and every kind
// started anew). Used by the pre-game screen, the missions, the briefings,
// the bonus rounds and game over.
#pragma once
#include <cstdint>

void reset_object_set();
void disable_all_kinds();
void clear_play_area(uint8_t colour);
