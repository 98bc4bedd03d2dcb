// Driver for the AdLib-compatible FM synthesizer card (a two-operator chip of
// the OPL2 family). It keeps a copy of the parameters of all 18 operator
// slots, loads timbres into voices, plays notes with a per-voice pitch bend
// and runs the chip's percussion mode (voices 6..10: bass drum, snare drum,
// tom-tom, top cymbal, hi-hat).
#pragma once
#include <cstdint>

// Operator parameters, in the order of a timbre and of the slot copy.
enum FmParameter : uint8_t {
  kKsl,
  kMult,
  kFb,
  kAr,
  kSl,
  kEg,
  kDr,
  kRr,
  kTl,
  kAm,
  kVib,
  kKsr,
  kCon,
  kWs,
};
constexpr int kFmParameters = 14;
constexpr int kFmTimbreParameters = 13; // without the wave select
constexpr int kFmSlots = 18;
constexpr int kFmVoices = 11; // 9 melodic, or 6 melodic + 5 percussion
constexpr int kFmRows = 25;   // F-number rows, 1/25 semitone apart
constexpr int kFmNotes = 96;

// A timbre as the game stores it: 28 little-endian words, low byte used.
struct Timbre {
  uint16_t modulator[kFmTimbreParameters];
  uint16_t carrier[kFmTimbreParameters];
  uint16_t modulator_wave_select;
  uint16_t carrier_wave_select;
};
static_assert(sizeof(Timbre) == 56);

struct FmDriver {
  uint16_t port; // index/status port; data is port + 1
  uint8_t slot_parameters[kFmSlots][kFmParameters];
  uint8_t percussion_mode;
  uint8_t percussion_keys; // bass drum 0x10 .. hi-hat 0x01
  uint8_t am_depth, vibrato_depth, note_select;
  uint16_t wave_select_mode; // 0x20 when enabled
  uint16_t pitch_range;      // 1..12 semitones
  uint16_t pitch_steps;      // pitch range x 25
  uint8_t key_on[kFmVoices];
  int8_t note[kFmVoices]; // read back sign-extended
  int16_t half_tone_offset[kFmVoices];
  uint8_t fine_row[kFmVoices];
  uint16_t fnumbers[kFmRows][12];
  uint8_t note_octave[kFmNotes];
  uint8_t note_semitone[kFmNotes];
  int32_t cached_bend_product = -1; // no bend computed yet
  uint8_t cached_fine_row;
  int16_t cached_half_tone_offset;
};

extern FmDriver g_fm;

int16_t fm_init(uint16_t port);
int16_t fm_detect();
void fm_write(uint16_t reg, uint16_t value);
void fm_reset();
void fm_set_percussion_mode(int16_t on);
void fm_set_wave_select(int16_t on);
void fm_set_pitch_range(uint16_t semitones);
void fm_set_global(int16_t am_depth, int16_t vibrato_depth, int16_t note_select);
void fm_silence_voice(int16_t voice);
void fm_set_timbre(int16_t voice, const Timbre *timbre);
void fm_note_on(int16_t voice, int16_t note);
void fm_note_off(int16_t voice);
void fm_set_pitch_bend(int16_t voice, uint16_t bend);

void fm_load_slot(int16_t slot, const uint16_t *parameters, uint16_t wave_select);
void fm_write_slot(int16_t slot);
void fm_set_frequency(int16_t voice, int16_t note, int16_t key_on);
void fm_reset_slots();
void fm_build_tables();
