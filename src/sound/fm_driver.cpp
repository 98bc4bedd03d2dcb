// The FM card driver: register writes with the chip's delays, detection,
// slots, voices, notes and pitch bend.
#include "sound/fm_driver.h"

#include "pc/pc.h"

// The single driver state: the mirror of every slot's parameters, the mode flags, each voice's
// note and bend, and the frequency tables.
FmDriver g_fm;

namespace {

// Register offset of each slot; the offsets skip 6, 7, 14 and 15, so slot 6 writes at offset 8.
constexpr uint8_t kSlotOffset[kFmSlots] = {0,  1,  2,  3,  4,  5,  8,  9,  10,
                                           11, 12, 13, 16, 17, 18, 19, 20, 21};
// 0 marks a voice's modulator slot, 1 its carrier; this picks the default parameters and decides
// which slot writes the per-voice register.
constexpr uint8_t kSlotOperator[kFmSlots] = {0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1};
constexpr uint8_t kSlotVoice[kFmSlots] = {0, 1, 2, 0, 1, 2, 3, 4, 5, 3, 4, 5, 6, 7, 8, 6, 7, 8};
// Modulator and carrier slot of each melodic voice.
constexpr uint8_t kVoiceSlots[9][2] = {{0, 3},  {1, 4},   {2, 5},   {6, 9},  {7, 10},
                                       {8, 11}, {12, 15}, {13, 16}, {14, 17}};
// Percussion voices 7..10: snare, tom-tom, top cymbal, hi-hat.
constexpr uint8_t kPercussionSlot[kFmVoices] = {0, 0, 0, 0, 0, 0, 12, 16, 14, 17, 13};
constexpr uint8_t kPercussionKey[kFmVoices] = {0, 0, 0, 0, 0, 0, 0x10, 0x08, 0x04, 0x02, 0x01};

constexpr int kBassDrumVoice = 6;
constexpr int kSnareVoice = 7;
constexpr int kTomTomVoice = 8;
// The bass drum alone uses two slots, like a melodic voice; every other drum has one.
constexpr int kBassDrumModulatorSlot = 12;
constexpr int kBassDrumCarrierSlot = 15;
constexpr int kSnareSlot = 16;
constexpr int kTomTomSlot = 14;
constexpr int kTopCymbalSlot = 17;
constexpr int kHiHatSlot = 13;

// Default parameters 0..12 of a slot.
constexpr uint16_t kMelodicModulator[] = {1, 1, 3, 15, 5, 0, 1, 3, 15, 0, 0, 0, 1};
constexpr uint16_t kMelodicCarrier[] = {0, 1, 1, 15, 7, 0, 2, 4, 0, 0, 0, 1, 0};
constexpr uint16_t kBassDrumModulator[] = {0, 0, 0, 10, 4, 0, 8, 12, 11, 0, 0, 0, 1};
constexpr uint16_t kBassDrumCarrier[] = {0, 0, 0, 13, 4, 0, 6, 15, 0, 0, 0, 0, 1};
constexpr uint16_t kSnare[] = {0, 12, 0, 15, 11, 0, 8, 5, 0, 0, 0, 0, 0};
constexpr uint16_t kTomTom[] = {0, 4, 0, 15, 11, 0, 7, 5, 0, 0, 0, 0, 0};
constexpr uint16_t kTopCymbal[] = {0, 1, 0, 15, 11, 0, 5, 5, 0, 0, 0, 0, 0};
constexpr uint16_t kHiHat[] = {0, 1, 0, 15, 11, 0, 7, 5, 0, 0, 0, 0, 0};

// Reading the status port only spends time; the values are dropped.
void read_status(int times) {
  for (int i = 0; i < times; i++)
    pc::in(g_fm.port);
}

void write_percussion_register() {
  // Rebuilt from all the stored flags each time, so changing one drum key keeps the other bits.
  int value = (g_fm.am_depth ? 0x80 : 0) | (g_fm.vibrato_depth ? 0x40 : 0) |
              (g_fm.percussion_mode ? 0x20 : 0) | g_fm.percussion_keys;
  fm_write(0xBD, value);
}

void write_note_select_register() {
  fm_write(0x08, g_fm.note_select ? 0x40 : 0);
}

bool is_percussion_voice(int voice) {
  return g_fm.percussion_mode && voice >= kBassDrumVoice;
}

} // namespace

void fm_write(uint16_t reg, uint16_t value) {
  // Index port first, then data, both cut to their low byte; the 6 reads after the index and the
  // 35 after the data are the wait between writes.
  pc::out(g_fm.port, static_cast<uint8_t>(reg));
  read_status(6);
  pc::out(g_fm.port + 1, static_cast<uint8_t>(value));
  read_status(35);
}

int16_t fm_init(uint16_t port) {
  g_fm.port = port;
  // The reset runs whether or not a card answered; only the result tells the caller.
  int16_t found = fm_detect();
  fm_reset();
  return found;
}

int16_t fm_detect() {
  fm_write(0x04, 0x60); // reset both timers
  fm_write(0x04, 0x80); // clear the interrupt flags
  uint8_t before = pc::in(g_fm.port);
  fm_write(0x02, 0xFF); // timer 1 count
  fm_write(0x04, 0x21); // start timer 1
  read_status(200);     // long enough for it to expire
  uint8_t after = pc::in(g_fm.port);
  fm_write(0x04, 0x60);
  fm_write(0x04, 0x80);
  // Found only when status bits 7..5 read 000 before the timer starts and 110 after it expired.
  return (before & 0xE0) == 0 && (after & 0xE0) == 0xC0 ? 1 : 0;
}

void fm_reset() {
  // Tables first: they zero every voice's bend, and later note calls read them.
  fm_build_tables();
  fm_set_percussion_mode(0);
  fm_set_global(0, 0, 0);
  for (int voice = 0; voice < 9; voice++)
    fm_silence_voice(voice);
  fm_set_pitch_range(1);
  fm_set_wave_select(1);
}

void fm_set_percussion_mode(int16_t on) {
  if (on) {
    // Voices 6..8 give their slots to the drums, so they are keyed off first.
    fm_silence_voice(6);
    fm_silence_voice(7);
    fm_silence_voice(8);
    // Tune the tom-tom and the snare drum.
    fm_set_frequency(kTomTomVoice, 24, 0);
    // Key off: drums are keyed through the percussion register, so these calls only set pitch.
    fm_set_frequency(kSnareVoice, 31, 0);
  }
  g_fm.percussion_mode = static_cast<uint8_t>(on);
  g_fm.percussion_keys = 0;
  // Reloads all 18 slots with defaults, so timbres set before a mode change are lost.
  fm_reset_slots();
  write_percussion_register();
}

void fm_set_wave_select(int16_t on) {
  g_fm.wave_select_mode = on ? 0x20 : 0;
  for (int slot = 0; slot < kFmSlots; slot++)
    fm_write(0xE0 + kSlotOffset[slot], 0);
  fm_write(0x01, g_fm.wave_select_mode);
}

void fm_set_pitch_range(uint16_t semitones) {
  // Clamped to 1..12, so 50 becomes 12 and 0 becomes 1; 12 semitones give 300 steps of 1/25.
  if (semitones > 12)
    semitones = 12;
  if (semitones == 0)
    semitones = 1;
  g_fm.pitch_range = semitones;
  g_fm.pitch_steps = semitones * 25;
}

void fm_set_global(int16_t am_depth, int16_t vibrato_depth, int16_t note_select) {
  g_fm.am_depth = static_cast<uint8_t>(am_depth);
  g_fm.vibrato_depth = static_cast<uint8_t>(vibrato_depth);
  g_fm.note_select = static_cast<uint8_t>(note_select);
  write_percussion_register();
  write_note_select_register();
}

void fm_silence_voice(int16_t voice) {
  // Zeroing both frequency registers also clears the key-on bit.
  fm_write(0xA0 + voice, 0);
  fm_write(0xB0 + voice, 0);
}

void fm_reset_slots() {
  for (int slot = 0; slot < kFmSlots; slot++)
    fm_load_slot(slot, kSlotOperator[slot] == 0 ? kMelodicModulator : kMelodicCarrier, 0);
  if (g_fm.percussion_mode) {
    fm_load_slot(kBassDrumModulatorSlot, kBassDrumModulator, 0);
    fm_load_slot(kBassDrumCarrierSlot, kBassDrumCarrier, 0);
    fm_load_slot(kSnareSlot, kSnare, 0);
    fm_load_slot(kTomTomSlot, kTomTom, 0);
    fm_load_slot(kTopCymbalSlot, kTopCymbal, 0);
    fm_load_slot(kHiHatSlot, kHiHat, 0);
  }
}

void fm_load_slot(int16_t slot, const uint16_t *parameters, uint16_t wave_select) {
  uint8_t *p = g_fm.slot_parameters[slot];
  // Only the low byte of each of the 13 words is kept; the wave select keeps two bits.
  for (int i = 0; i < kFmTimbreParameters; i++)
    p[i] = static_cast<uint8_t>(parameters[i]);
  p[kWs] = wave_select & 3;
  fm_write_slot(slot);
}

void fm_write_slot(int16_t slot) {
  const uint8_t *p = g_fm.slot_parameters[slot];
  int offset = kSlotOffset[slot];
  write_percussion_register();
  write_note_select_register();
  // With kMelodicModulator (KSL 1, TL 15, FB 3, CON 1, AR 15, DR 1, SL 5, RR 3, MULT 1) the writes
  // are 0x4F, 6, 0xF1, 0x53 and 0x01.
  fm_write(0x40 + offset, (p[kKsl] << 6) | (p[kTl] & 63));
  if (kSlotOperator[slot] == 0)
    fm_write(0xC0 + kSlotVoice[slot], (p[kFb] << 1) | (p[kCon] == 0 ? 1 : 0));
  fm_write(0x60 + offset, (p[kAr] << 4) | (p[kDr] & 15));
  fm_write(0x80 + offset, (p[kSl] << 4) | (p[kRr] & 15));
  fm_write(0x20 + offset, (p[kAm] ? 0x80 : 0) + (p[kVib] ? 0x40 : 0) + (p[kEg] ? 0x20 : 0) +
                              (p[kKsr] ? 0x10 : 0) + (p[kMult] & 15));
  fm_write(0xE0 + offset, g_fm.wave_select_mode ? p[kWs] & 3 : 0);
}

void fm_set_timbre(int16_t voice, const Timbre *timbre) {
  // Melodic voices and the bass drum load both halves of the timbre; each other drum takes only
  // the modulator half.
  if (!g_fm.percussion_mode || voice < kBassDrumVoice) {
    fm_load_slot(kVoiceSlots[voice][0], timbre->modulator, timbre->modulator_wave_select);
    fm_load_slot(kVoiceSlots[voice][1], timbre->carrier, timbre->carrier_wave_select);
  } else if (voice == kBassDrumVoice) {
    fm_load_slot(kBassDrumModulatorSlot, timbre->modulator, timbre->modulator_wave_select);
    fm_load_slot(kBassDrumCarrierSlot, timbre->carrier, timbre->carrier_wave_select);
  } else {
    fm_load_slot(kPercussionSlot[voice], timbre->modulator, timbre->modulator_wave_select);
  }
}

void fm_set_frequency(int16_t voice, int16_t note, int16_t key_on) {
  // Kept so that note off and pitch bend can rewrite the voice.
  g_fm.key_on[voice] = static_cast<uint8_t>(key_on);
  g_fm.note[voice] = static_cast<int8_t>(note);
  // The bend's whole semitones shift the note, clamped to 0..95, and its fraction picks the row;
  // note 40 unbent is octave 3, semitone 4, so a keyed note writes 0x20 + 12 plus the F-number's
  // top two bits.
  int n = note + g_fm.half_tone_offset[voice];
  if (n < 0)
    n = 0;
  if (n > kFmNotes - 1)
    n = kFmNotes - 1;
  int f = g_fm.fnumbers[g_fm.fine_row[voice]][g_fm.note_semitone[n]];
  fm_write(0xA0 + voice, f & 0xFF);
  fm_write(0xB0 + voice, (key_on ? 0x20 : 0) + g_fm.note_octave[n] * 4 + ((f >> 8) & 3));
}

void fm_note_on(int16_t voice, int16_t note) {
  // Every note sounds one octave down, never below 0: 35 plays as 23.
  int lowered = note - 12;
  if (lowered < 0)
    lowered = 0;
  if (!is_percussion_voice(voice)) {
    fm_set_frequency(voice, lowered, 1);
    return;
  }
  if (voice == kBassDrumVoice)
    fm_set_frequency(kBassDrumVoice, lowered, 0);
  if (voice == kTomTomVoice) {
    fm_set_frequency(kTomTomVoice, lowered, 0);
    // The snare's pitch follows the tom-tom, seven semitones up.
    fm_set_frequency(kSnareVoice, lowered + 7, 0);
  }
  // The top cymbal and hi-hat only set their key bit.
  g_fm.percussion_keys |= kPercussionKey[voice];
  write_percussion_register();
}

void fm_note_off(int16_t voice) {
  if (!is_percussion_voice(voice)) {
    // The stored note is rewritten with the key clear, so the pitch holds while the note releases.
    fm_set_frequency(voice, g_fm.note[voice], 0);
    return;
  }
  g_fm.percussion_keys &= ~kPercussionKey[voice];
  write_percussion_register();
}

void fm_set_pitch_bend(int16_t voice, uint16_t bend) {
  if (g_fm.percussion_mode && voice > kBassDrumVoice)
    return;
  if (bend > 16383)
    bend = 16383;
  int32_t product = (bend - 8192) * static_cast<int32_t>(g_fm.pitch_steps);
  // One cached result serves all voices; a call with the same product reuses it.
  if (product != g_fm.cached_bend_product) {
    int32_t q = product / 8192;
    int16_t offset;
    uint8_t row;
    if (q >= 0) {
      // For example, q = 30 gives offset 1 and row 5.
      offset = q / 25;
      row = q % 25;
    } else {
      // Floor division: with range 12 and bend 0, q is -300, d 324, offset -12 and row 0, an
      // octave down; q = -1 gives offset -1 and row 24.
      int32_t d = 24 - q;
      offset = -(d / 25);
      int32_t r = (d - 24) % 25;
      row = r != 0 ? 25 - r : 0;
    }
    g_fm.cached_bend_product = product;
    g_fm.cached_half_tone_offset = offset;
    g_fm.cached_fine_row = row;
  }
  g_fm.half_tone_offset[voice] = g_fm.cached_half_tone_offset;
  g_fm.fine_row[voice] = g_fm.cached_fine_row;
  // A sounding note glides at once.
  fm_set_frequency(voice, g_fm.note[voice], g_fm.key_on[voice]);
}

void fm_build_tables() {
  for (int32_t row = 0; row < kFmRows; row++) {
    int32_t num = 4 * row;
    int32_t den = 100;
    int32_t d = den * 100;
    int32_t f8 = (d + 6 * num) * 52088 / (d * 25);
    // v carries three fractional bits, so (v + 4) >> 3 rounds; row 0 gives f8 2083, v 2745, entry
    // 343.
    int32_t v = f8 * 16384 * 9 / 111875;
    g_fm.fnumbers[row][0] = static_cast<uint16_t>((v + 4) >> 3);
    for (int k = 1; k < 12; k++) {
      // Each semitone is 1.06 times the one below, from the unrounded v: 2909 gives 364.
      v = v * 106 / 100;
      g_fm.fnumbers[row][k] = static_cast<uint16_t>((v + 4) >> 3);
    }
  }
  // Every voice's bend is cleared; the cache stays valid, as it depends only on the product.
  for (int voice = 0; voice < kFmVoices; voice++) {
    g_fm.fine_row[voice] = 0;
    g_fm.half_tone_offset[voice] = 0;
  }
  for (int n = 0; n < kFmNotes; n++) {
    g_fm.note_octave[n] = n / 12;
    g_fm.note_semitone[n] = n % 12;
  }
}
