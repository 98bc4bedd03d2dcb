// Score, jets, the status line and the message line.
#pragma once
#include <cstdint>

void add_score(uint16_t points);
void add_jets(uint8_t n);
void draw_status_line();
void clear_message_line();
bool run_time_remaining(uint16_t start, uint16_t value);
