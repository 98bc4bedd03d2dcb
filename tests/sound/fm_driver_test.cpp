// The FM driver against the virtual PC's card: tables, detection, reset,
// notes, pitch bend and percussion, checked on the register writes.
#include <array>

#include "pc/pc.h"
#include "recording_host.h"

namespace {

using Writes = std::vector<FmWrite>;

// The A0/B0 pair that plays F-number `fnumber` in `octave`.
Writes frequency(int voice, int octave, int fnumber, bool key_on) {
  return {{0xA0 + voice, fnumber & 0xFF},
          {0xB0 + voice, (key_on ? 0x20 : 0) + octave * 4 + (fnumber >> 8)}};
}

constexpr uint8_t kDetection[][2] = {{0x04, 0x60}, {0x04, 0x80}, {0x02, 0xFF},
                                     {0x04, 0x21}, {0x04, 0x60}, {0x04, 0x80}};

using FmDriverTest = SoundTest;

TEST_F(FmDriverTest, FnumberRowsZeroAndTwentyFour) {
  fm_build_tables();
  const std::array<uint16_t, 12> row0 = {343, 364, 385, 408, 433, 459,
                                         486, 515, 546, 579, 614, 650};
  const std::array<uint16_t, 12> row24 = {363, 385, 408, 432, 458, 485,
                                          514, 545, 578, 612, 649, 688};
  for (int k = 0; k < 12; k++) {
    EXPECT_EQ(g_fm.fnumbers[0][k], row0[k]) << k;
    EXPECT_EQ(g_fm.fnumbers[24][k], row24[k]) << k;
  }
  EXPECT_EQ(g_fm.note_octave[95], 7);
  EXPECT_EQ(g_fm.note_semitone[95], 11);
}

TEST_F(FmDriverTest, DetectionAnswersOnlyWithACard) {
  struct Case {
    bool card;
    int16_t expected;
  };
  pc::Time cost[2] = {};
  for (auto [card, expected] : {Case{true, 1}, Case{false, 0}}) {
    power_on(card);
    pc::Time start = pc::now();
    EXPECT_EQ(fm_init(0x388), expected) << card;
    cost[card] = pc::now() - start;
    // Called again it detects and resets anew.
    EXPECT_EQ(fm_init(0x388), expected) << card;
    if (card) {
      ASSERT_GE(host.fm.size(), 6u);
      for (int i = 0; i < 6; i++)
        EXPECT_EQ(host.fm[i], FmWrite(kDetection[i][0], kDetection[i][1])) << i;
    }
  }
  // Without a card the whole reset sequence is still written: the same port traffic.
  EXPECT_EQ(cost[0], cost[1]);
}

TEST_F(FmDriverTest, EveryWriteWaitsOnTheStatusPort) {
  g_fm.port = 0x388;
  pc::Time start = pc::now();
  fm_write(0x20, 0x01);
  // Register out, 6 reads, value out, 35 reads.
  EXPECT_EQ(pc::now() - start, 43 * pc::kPortAccessCost);
  EXPECT_EQ(host.fm.back(), FmWrite(0x20, 0x01));
}

TEST_F(FmDriverTest, ResetSequence) {
  fm_init(0x388);
  Writes reset(host.fm.begin() + 6, host.fm.end());
  // 18 slots (9 with a connection register), percussion register, global
  // switches, 9 voices silenced, 18 wave selects and the enable bit.
  ASSERT_EQ(reset.size(), 18 * 7 + 9 + 1 + 2 + 18 + 19u);
  const Writes slot0 = {{0xBD, 0},    {0x08, 0},    {0x40, 0x4F}, {0xC0, 0x06},
                        {0x60, 0xF1}, {0x80, 0x53}, {0x20, 0x01}, {0xE0, 0}};
  const Writes slot3 = {{0xBD, 0},    {0x08, 0},    {0x43, 0x00}, {0x63, 0xF2},
                        {0x83, 0x74}, {0x23, 0x11}, {0xE3, 0}};
  EXPECT_EQ(Writes(reset.begin(), reset.begin() + 8), slot0);
  EXPECT_EQ(Writes(reset.begin() + 24, reset.begin() + 31), slot3);
  Writes tail;
  tail.insert(tail.end(), {{0xBD, 0}, {0xBD, 0}, {0x08, 0}});
  for (int v = 0; v < 9; v++)
    tail.insert(tail.end(), {{0xA0 + v, 0}, {0xB0 + v, 0}});
  for (int offset : {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21})
    tail.emplace_back(0xE0 + offset, 0);
  tail.emplace_back(0x01, 0x20);
  EXPECT_EQ(Writes(reset.end() - tail.size(), reset.end()), tail);
  EXPECT_EQ(g_fm.pitch_range, 1);
}

TEST_F(FmDriverTest, NoteLimitsAndTheStoredNote) {
  fm_init(0x388);
  struct Case {
    int16_t note;
    Writes on;
  };
  const Case cases[] = {
      {35, frequency(0, 1, 650, true)}, // note 23
      {10, frequency(0, 0, 343, true)}, // below 12: note 0
      {200, frequency(0, 7, 650, true)} // 188 limited to 95
  };
  for (const auto &c : cases) {
    host.fm.clear();
    fm_note_on(0, c.note);
    EXPECT_EQ(host.fm, c.on) << c.note;
  }
  // 188 was stored in 8 bits and reads back as -68: note off and a bend
  // play note 0.
  EXPECT_EQ(g_fm.note[0], -68);
  host.fm.clear();
  fm_note_off(0);
  EXPECT_EQ(host.fm, frequency(0, 0, 343, false));
  host.fm.clear();
  fm_set_pitch_bend(0, 8192);
  EXPECT_EQ(host.fm, frequency(0, 0, 343, false));
}

TEST_F(FmDriverTest, PitchRangeClamps) {
  fm_init(0x388);
  const std::pair<uint16_t, uint16_t> cases[] = {{50, 12}, {13, 12}, {12, 12},
                                                 {0, 1},   {1, 1},   {0xFFFF, 12}};
  for (auto [asked, range] : cases) {
    fm_set_pitch_range(asked);
    EXPECT_EQ(g_fm.pitch_range, range) << asked;
    EXPECT_EQ(g_fm.pitch_steps, range * 25) << asked;
  }
}

TEST_F(FmDriverTest, PitchBendExamples) {
  fm_init(0x388);
  fm_set_pitch_range(12);
  struct Case {
    uint16_t bend;
    int16_t offset;
    uint8_t row;
  };
  const Case cases[] = {{8192, 0, 0},
                        {0, -12, 0},
                        {16383, 11, 24},
                        {7000, -2, 7},
                        {8191, 0, 0},
                        {20000, 11, 24},
                        {static_cast<uint16_t>(int16_t{-5}), 11, 24},
                        {7000, -2, 7}};
  for (const auto &c : cases) {
    fm_set_pitch_bend(1, c.bend);
    EXPECT_EQ(g_fm.half_tone_offset[1], c.offset) << c.bend;
    EXPECT_EQ(g_fm.fine_row[1], c.row) << c.bend;
  }
}

TEST_F(FmDriverTest, BendGlidesASoundingNote) {
  fm_init(0x388);
  fm_set_pitch_range(12);
  fm_note_on(2, 60); // note 48
  struct Case {
    uint16_t bend;
    Writes expected;
  };
  const Case cases[] = {
      {0, frequency(2, 3, 343, true)},     // one octave down: note 36
      {16383, frequency(2, 4, 688, true)}, // note 59 on row 24
      {7000, frequency(2, 3, 624, true)},  // note 46 on row 7
  };
  for (const auto &c : cases) {
    host.fm.clear();
    fm_set_pitch_bend(2, c.bend);
    EXPECT_EQ(host.fm, c.expected) << c.bend;
  }
}

TEST_F(FmDriverTest, PercussionKeys) {
  fm_init(0x388);
  fm_set_percussion_mode(1);
  // The tom-tom and the snare are tuned on entry.
  EXPECT_EQ(g_fm.note[8], 24);
  EXPECT_EQ(g_fm.note[7], 31);
  struct Case {
    int16_t voice;
    uint8_t key;
  };
  for (auto [voice, key] :
       {Case{6, 0x10}, Case{7, 0x08}, Case{8, 0x04}, Case{9, 0x02}, Case{10, 0x01}}) {
    host.fm.clear();
    fm_note_on(voice, 40);
    EXPECT_EQ(host.fm.back(), FmWrite(0xBD, 0x20 | key)) << voice;
    host.fm.clear();
    fm_note_off(voice);
    EXPECT_EQ(host.fm, Writes({{0xBD, 0x20}})) << voice;
  }
  // The bass drum gets its frequency with the key bit off in B6.
  host.fm.clear();
  fm_note_on(6, 47);
  Writes drum = frequency(6, 2, 650, false);
  drum.emplace_back(0xBD, 0x30);
  EXPECT_EQ(host.fm, drum);
}

TEST_F(FmDriverTest, TomTomRetunesTheSnare) {
  fm_init(0x388);
  fm_set_percussion_mode(1);
  host.fm.clear();
  fm_note_on(8, 40); // tom-tom note 28, snare 35
  Writes expected = frequency(8, 2, 433, false);
  Writes snare = frequency(7, 2, 650, false);
  expected.insert(expected.end(), snare.begin(), snare.end());
  expected.emplace_back(0xBD, 0x24);
  EXPECT_EQ(host.fm, expected);
  EXPECT_EQ(g_fm.note[7], 35);
}

TEST_F(FmDriverTest, PercussionBendAndTimbreTouchOnlyTheirSlots) {
  fm_init(0x388);
  fm_set_percussion_mode(1);
  host.fm.clear();
  for (int16_t voice : {7, 8, 9, 10})
    fm_set_pitch_bend(voice, 0);
  EXPECT_TRUE(host.fm.empty());
  fm_set_pitch_bend(6, 8192);
  EXPECT_EQ(host.fm.size(), 2u);

  // The snare takes only the modulator half, into slot 16 (offset 0x14).
  Timbre timbre{};
  timbre.modulator[kTl] = 5;
  timbre.carrier[kTl] = 9;
  host.fm.clear();
  fm_set_timbre(7, &timbre);
  const Writes snare = {{0xBD, 0x20}, {0x08, 0},    {0x54, 0x05}, {0x74, 0x00},
                        {0x94, 0x00}, {0x34, 0x00}, {0xF4, 0}};
  EXPECT_EQ(host.fm, snare);
}

} // namespace
