// The collision test against the jet, random numbers and the on-screen
// test, shared by every kind (the test against the shots is the shots' own,
// in player.h).
#pragma once
#include <cstdint>

bool hits_player(int16_t x, int16_t y, int16_t w, int16_t h);
uint16_t random_word();
int16_t random_range(int16_t lo, int16_t hi);
int16_t random_world_x();
bool on_screen(int16_t x);
