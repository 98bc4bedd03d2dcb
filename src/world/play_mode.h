// Play mode on and off: the graphics screen, the timer hook that paces the
// frames, and the sound set-up around play.
#pragma once

void start_play_mode();
void end_play_mode();
void wait_frame();
void timer_tick();
