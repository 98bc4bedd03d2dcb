// The game's sound effects and the MIDI interface set-up.
#pragma once
#include <cstdint>

extern uint8_t g_fm_present;    // nonzero: effects play
extern uint16_t g_midi_present; // nonzero: the MIDI interface answered

void sound_setup();
void sound_start_play();
void silence_all();
void play_gunfire();
void play_explosion();
void play_thud();
void play_clang();
void play_crash();
void play_hop();
void play_launch();
void falling_whistle(int16_t value);
void midi_setup();
int16_t mpu_command(uint8_t command);
int16_t mpu_send_byte(uint8_t byte);
void mpu_send(const uint8_t *bytes);
void delay_loops(uint16_t n);
