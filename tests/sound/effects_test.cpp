// The sound effects on the FM card: set-up, the voice plan and the
// register writes of each effect.
#include <functional>

#include "pc/pc.h"
#include "recording_host.h"

namespace {

using Writes = std::vector<FmWrite>;

Writes frequency(int voice, int octave, int fnumber, bool key_on) {
  return {{0xA0 + voice, fnumber & 0xFF},
          {0xB0 + voice, (key_on ? 0x20 : 0) + octave * 4 + (fnumber >> 8)}};
}

Writes join(std::initializer_list<Writes> parts) {
  Writes all;
  for (const auto &part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

class EffectsTest : public SoundTest {
protected:
  void SetUp() override {
    SoundTest::SetUp();
    sound_setup();
  }
};

TEST_F(EffectsTest, SetupLoadsTheTimbresInOrder) {
  EXPECT_EQ(g_fm_present, 1);
  EXPECT_EQ(g_fm.percussion_mode, 1);
  EXPECT_EQ(g_fm.pitch_range, 12);
  // Level registers of the last 14 slot loads: voices 6, 0, 5, 4, 3, 2, 1,
  // modulator then carrier.
  Writes levels;
  for (auto w : host.fm)
    if (w.first >= 0x40 && w.first <= 0x55)
      levels.push_back(w);
  ASSERT_GE(levels.size(), 14u);
  const Writes expected = {{0x50, 0x01}, {0x53, 0x01}, {0x40, 0},    {0x43, 0}, {0x4A, 0},
                           {0x4D, 0},    {0x49, 0},    {0x4C, 0},    {0x48, 0}, {0x4B, 0},
                           {0x42, 0xC0}, {0x45, 0x01}, {0x41, 0x80}, {0x44, 0}};
  EXPECT_EQ(Writes(levels.end() - 14, levels.end()), expected);
  // Voice 5 ends one octave down, keyed off, from note 0.
  EXPECT_EQ(Writes(host.fm.end() - 2, host.fm.end()), frequency(5, 0, 343, false));
}

TEST_F(EffectsTest, WideValuesAreCutToTheirFields) {
  struct Case {
    uint8_t reg;
    int value;
  };
  const Case after_setup[] = {
      {0x42, 0xC0}, // hop modulator: KSL 15 reaches the chip as 3
      {0x41, 0x80}, // clang modulator: KSL 10 as 2
      {0xE5, 0x00}, // hop carrier: wave select 4 as 0
      {0xE0, 0x00}, // gunfire modulator: wave select 4 as 0
      {0xE3, 0x01}, // gunfire carrier: wave select 1
      {0xC2, 0x0A}, // hop: feedback 5, frequency modulation
      {0xC6, 0x00}, // bass drum: feedback 0, frequency modulation
      {0x33, 0xC0}, // bass drum carrier: AM 4 and VIB 4 as on
      {0x73, 0xF4}, // bass drum carrier: attack 15, decay 4
      {0xBD, 0x20}, // percussion mode, no keys
      {0x01, 0x20}, // wave select enabled
  };
  for (auto [reg, value] : after_setup)
    EXPECT_EQ(last_value(reg), value) << std::hex << int(reg);
  play_launch();
  EXPECT_EQ(last_value(0x24), 0x09); // carrier MULT 25 as 9
  EXPECT_EQ(last_value(0xE1), 0x02);
  EXPECT_EQ(last_value(0xE4), 0x03);
  EXPECT_EQ(last_value(0x41), 0x00);
}

TEST_F(EffectsTest, EachEffectRestartsItsVoice) {
  struct Case {
    const char *name;
    void (*play)();
    Writes tail;
    size_t count; // all writes, timbre load included
  };
  const Case cases[] = {
      {"gunfire", play_gunfire, join({frequency(0, 0, 343, false), frequency(0, 1, 650, true)}), 4},
      {"thud", play_thud, join({frequency(4, 0, 343, false), frequency(4, 0, 343, true)}), 4},
      {"crash", play_crash, join({frequency(3, 0, 343, false), frequency(3, 0, 408, true)}), 4},
      {"hop", play_hop, join({frequency(2, 0, 343, false), frequency(2, 3, 385, true)}), 4},
      {"explosion", play_explosion,
       join({{{0xBD, 0x20}}, frequency(6, 2, 515, false), {{0xBD, 0x30}}}), 4},
      {"clang", play_clang, join({frequency(1, 0, 343, false), frequency(1, 7, 650, true)}),
       15 + 4},
      {"launch", play_launch, join({frequency(1, 0, 343, false), frequency(1, 7, 650, true)}),
       15 + 4},
  };
  for (const auto &c : cases) {
    power_on();
    sound_setup();
    host.fm.clear();
    c.play();
    EXPECT_EQ(host.fm.size(), c.count) << c.name;
    ASSERT_GE(host.fm.size(), c.tail.size()) << c.name;
    EXPECT_EQ(Writes(host.fm.end() - c.tail.size(), host.fm.end()), c.tail) << c.name;
  }
}

TEST_F(EffectsTest, ExplosionRetriggersTheBassDrum) {
  for (int i = 0; i < 2; i++) {
    host.fm.clear();
    play_explosion();
    Writes keys;
    for (auto w : host.fm)
      if (w.first == 0xBD)
        keys.push_back(w);
    EXPECT_EQ(keys, Writes({{0xBD, 0x20}, {0xBD, 0x30}}));
  }
}

TEST_F(EffectsTest, ClangAfterLaunchReloadsItsTimbre) {
  play_launch();
  host.fm.clear();
  play_clang();
  EXPECT_EQ(last_value(0x41), 0x80);
  EXPECT_EQ(last_value(0x24), 0x00);
  // The launch, stored as note 188 (-68), is keyed off at note 0.
  EXPECT_EQ(Writes(host.fm.end() - 4, host.fm.end() - 2), frequency(1, 0, 343, false));
}

TEST_F(EffectsTest, FallingWhistle) {
  struct Step {
    int16_t value;
    Writes writes;
  };
  const Step steps[] = {
      {-1, frequency(5, 6, 433, true)},    // note 88 held an octave down: 76
      {20000, frequency(5, 7, 688, true)}, // largest bend: 99 limited to 95, row 24
      {8192, frequency(5, 7, 433, true)},  // no bend: 88
      {0, frequency(5, 7, 433, false)},    // stop
      {-1, frequency(5, 7, 433, true)},    // starts at the last bend
  };
  for (const auto &step : steps) {
    host.fm.clear();
    falling_whistle(step.value);
    EXPECT_EQ(host.fm, step.writes) << step.value;
  }
}

TEST_F(EffectsTest, SilenceAllKeysOffVoicesZeroToNine) {
  play_explosion();
  falling_whistle(-1);
  host.fm.clear();
  silence_all();
  // Voices 0..5 rewrite their frequency, 6..9 clear a key bit each.
  ASSERT_EQ(host.fm.size(), 6 * 2 + 4u);
  for (int v = 0; v < 6; v++) {
    EXPECT_EQ(host.fm[2 * v].first, 0xA0 + v);
    EXPECT_EQ(host.fm[2 * v + 1].first, 0xB0 + v);
    EXPECT_EQ(host.fm[2 * v + 1].second & 0x20, 0);
  }
  EXPECT_EQ(Writes(host.fm.end() - 4, host.fm.end()), Writes(4, {0xBD, 0x20}));
  EXPECT_TRUE(host.mpu.empty());
}

TEST_F(EffectsTest, WithoutACardEffectsTouchNothing) {
  power_on(false);
  sound_setup();
  EXPECT_EQ(g_fm_present, 0);
  host.fm.clear();
  pc::Time start = pc::now();
  for (auto play : {play_gunfire, play_explosion, play_thud, play_clang, play_crash, play_hop,
                    play_launch, silence_all})
    play();
  for (int16_t value : {-1, 5000, 0})
    falling_whistle(value);
  EXPECT_TRUE(host.fm.empty());
  EXPECT_EQ(pc::now(), start);
  // Only a new run of the game tries again.
  sound_setup();
  EXPECT_EQ(g_fm_present, 0);
}

} // namespace
