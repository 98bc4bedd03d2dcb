// The game's sound effects: one FM voice per effect, the card in percussion
// mode so that the explosion is the bass drum.
#include "sound/effects.h"

#include "sound/fm_driver.h"

uint8_t g_fm_present = 1;

namespace {

constexpr uint16_t kFmPort = 0x388;

constexpr int kGunfireVoice = 0;
constexpr int kClangVoice = 1; // clang and launch share it
constexpr int kHopVoice = 2;
constexpr int kCrashVoice = 3;
constexpr int kThudVoice = 4;
constexpr int kWhistleVoice = 5;
constexpr int kExplosionVoice = 6; // the bass drum

// Values wider than their register field are cut when the slot is written.
constexpr Timbre kT0 = {
    {0, 0, 0, 10, 4, 0, 8, 8, 1, 0, 0, 0, 1}, {0, 0, 0, 15, 4, 0, 4, 4, 1, 4, 4, 0, 0}, 0, 0};
constexpr Timbre kT1 = {
    {0, 0, 0, 10, 0, 0, 6, 6, 0, 0, 0, 0, 1}, {0, 2, 0, 10, 0, 0, 6, 6, 0, 0, 0, 0, 0}, 4, 1};
constexpr Timbre kT2 = {{0, 0, 0, 10, 0, 1, 10, 10, 0, 0, 0, 0, 0}, {}, 0, 0};
constexpr Timbre kT3 = {
    {0, 0, 0, 10, 0, 0, 5, 5, 0, 0, 0, 0, 1}, {0, 0, 0, 10, 0, 0, 8, 8, 0, 0, 0, 0, 0}, 0, 0};
constexpr Timbre kT4 = {
    {0, 0, 1, 4, 0, 0, 5, 5, 0, 0, 0, 0, 1}, {0, 14, 0, 10, 5, 0, 4, 8, 0, 0, 0, 0, 0}, 0, 0};
constexpr Timbre kT5 = {
    {15, 0, 5, 5, 0, 0, 8, 8, 0, 0, 0, 0, 1}, {0, 0, 0, 6, 0, 0, 6, 6, 1, 0, 0, 0, 0}, 0, 4};
constexpr Timbre kT6 = {
    {10, 0, 5, 10, 0, 0, 7, 7, 0, 0, 0, 0, 1}, {0, 0, 0, 10, 0, 0, 5, 5, 0, 0, 0, 0, 0}, 0, 0};
constexpr Timbre kT7 = {
    {0, 15, 7, 15, 0, 0, 3, 3, 0, 0, 0, 0, 1}, {0, 25, 0, 10, 0, 0, 4, 4, 0, 0, 0, 0, 0}, 2, 3};

void restart_note(int voice, int note) {
  fm_note_off(voice);
  fm_note_on(voice, note);
}

} // namespace

void sound_setup() {
  if (fm_init(kFmPort) == 0)
    g_fm_present = 0;
  fm_set_percussion_mode(1);
  fm_set_timbre(kExplosionVoice, &kT0);
  fm_set_timbre(kGunfireVoice, &kT1);
  fm_set_timbre(kWhistleVoice, &kT2);
  fm_set_timbre(kThudVoice, &kT3);
  fm_set_timbre(kCrashVoice, &kT4);
  fm_set_timbre(kHopVoice, &kT5);
  fm_set_timbre(kClangVoice, &kT6);
  fm_set_pitch_range(50); // the driver limits it to 12
  // The whistle stands one octave down until the first bend.
  fm_set_pitch_bend(kWhistleVoice, 0);
}

void sound_start_play() {
  midi_setup();
  sound_setup();
}

void silence_all() {
  if (!g_fm_present)
    return;
  for (int voice = 0; voice <= 9; voice++)
    fm_note_off(voice);
}

void play_gunfire() {
  if (g_fm_present)
    restart_note(kGunfireVoice, 35);
}

void play_explosion() {
  // Keying the bass drum off and on again retriggers it.
  if (g_fm_present)
    restart_note(kExplosionVoice, 43);
}

void play_thud() {
  if (g_fm_present)
    restart_note(kThudVoice, 10);
}

void play_clang() {
  if (!g_fm_present)
    return;
  fm_set_timbre(kClangVoice, &kT6);
  restart_note(kClangVoice, 200);
}

void play_crash() {
  if (g_fm_present)
    restart_note(kCrashVoice, 15);
}

void play_hop() {
  if (g_fm_present)
    restart_note(kHopVoice, 50);
}

void play_launch() {
  if (!g_fm_present)
    return;
  fm_set_timbre(kClangVoice, &kT7);
  restart_note(kClangVoice, 200);
}

void falling_whistle(int16_t value) {
  if (!g_fm_present)
    return;
  if (value == 0)
    fm_note_off(kWhistleVoice);
  else if (value == -1)
    fm_note_on(kWhistleVoice, 100);
  else
    fm_set_pitch_bend(kWhistleVoice, static_cast<uint16_t>(value));
}
