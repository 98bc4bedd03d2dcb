// The FM card's core against the core as Debian ships it: the same samples,
// one by one, for register streams that take slots into and out of its
// short paths (silent and static slots, slots whose step changes nothing).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "nukedopl_reference.h"

namespace {

constexpr Bit32u kRate = 49716;

class Cores {
public:
  Cores() {
    OPL3_Reset(core_.get(), kRate);
    reference_OPL3_Reset(reference_.get(), kRate);
  }
  void write(uint16_t reg, uint8_t value) {
    OPL3_WriteRegBuffered(core_.get(), reg, value);
    reference_OPL3_WriteRegBuffered(reference_.get(), reg, value);
  }
  // Runs both for `frames` frames; false at the first frame that differs.
  bool same_for(uint32_t frames) {
    while (frames > 0) {
      uint32_t n = std::min<uint32_t>(frames, 512);
      OPL3_GenerateStream(core_.get(), got_.data(), n);
      reference_OPL3_GenerateStream(reference_.get(), want_.data(), n);
      for (uint32_t i = 0; i < 2 * n; ++i)
        if (got_[i] != want_[i]) {
          ADD_FAILURE() << "frame " << played_ + i / 2 << ": " << got_[i] << " instead of "
                        << want_[i];
          return false;
        }
      played_ += n;
      frames -= n;
    }
    return true;
  }
  const opl3_chip &chip() const { return *core_; }

private:
  std::unique_ptr<opl3_chip> core_ = std::make_unique<opl3_chip>();
  std::unique_ptr<opl3_chip> reference_ = std::make_unique<opl3_chip>();
  std::vector<Bit16s> got_ = std::vector<Bit16s>(1024), want_ = std::vector<Bit16s>(1024);
  uint64_t played_ = 0;
};

// Operator registers: offsets 0x00-0x05, 0x08-0x0D, 0x10-0x15 of each group.
uint16_t operator_register(std::mt19937 &random, uint16_t group) {
  static const uint8_t offsets[] = {0,    1,    2,    3,    4,    5,    8,    9,    10,
                                    0x0B, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
  return static_cast<uint16_t>(group + offsets[random() % 18]);
}

TEST(FmCore, RandomRegisterStreamsSoundTheSame) {
  for (uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    Cores cores;
    for (int step = 0; step < 300; ++step) {
      // Both banks, OPL3 and four-operator modes, rhythm mode; values that
      // favour the quiet states: no frequency, no feedback, attack rate 0.
      uint16_t bank = random() % 8 == 0 ? 0x100 : 0;
      uint8_t value = static_cast<uint8_t>(random());
      uint16_t reg;
      switch (random() % 10) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4: {
        static const uint16_t groups[] = {0x20, 0x40, 0x60, 0x80, 0xE0};
        reg = operator_register(random, groups[random() % 5]);
        if (reg >= 0x60 && reg < 0x80 && random() % 3 == 0)
          value &= 0x0F;
        break;
      }
      case 5:
      case 6:
        reg = static_cast<uint16_t>(0xA0 + random() % 9);
        if (random() % 3 == 0)
          value = 0;
        break;
      case 7:
      case 8:
        reg = static_cast<uint16_t>(0xB0 + random() % 9);
        if (random() % 3 == 0)
          value &= 0x20;
        break;
      default: {
        static const uint16_t others[] = {0x01, 0x08, 0xBD, 0xC0, 0x105, 0x104};
        reg = others[random() % 6];
        if (reg == 0xC0)
          reg = static_cast<uint16_t>(0xC0 + random() % 9);
        if (reg >= 0x104) {
          bank = 0;
          value &= reg == 0x105 ? 0x01 : 0x3F;
        }
        break;
      }
      }
      cores.write(static_cast<uint16_t>(bank | reg), value);
      uint32_t frames = random() % 4 == 0 ? random() % 20000 : random() % 300;
      if (!cores.same_for(frames))
        return;
    }
  }
}

// The way the game plays its effects: percussion mode, percussive timbres
// keyed on and left keyed while they fade to nothing, one held tone whose
// carrier never attacks, and the bass drum retriggered.
TEST(FmCore, EffectsLeftKeyedOnSoundTheSame) {
  Cores cores;
  cores.write(0x01, 0x20);
  cores.write(0xBD, 0x20);
  static const uint8_t modulator[] = {0, 1, 2, 8, 9, 10, 16};
  for (int voice = 0; voice < 7; ++voice) {
    uint8_t m = modulator[voice], c = static_cast<uint8_t>(m + 3);
    bool held = voice == 5;
    cores.write(0x20 + m, held ? 0x20 : 0x01);
    cores.write(0x20 + c, 0x02);
    cores.write(0x40 + m, 0x00);
    cores.write(0x40 + c, 0x00);
    cores.write(0x60 + m, 0xA6);
    cores.write(0x60 + c, held ? 0x00 : 0xF6); // attack rate 0: never sounds
    cores.write(0x80 + m, 0x06);
    cores.write(0x80 + c, 0x08);
    cores.write(0xE0 + c, static_cast<uint8_t>(voice % 4));
    cores.write(0xC0 + voice, voice == 3 ? 0x03 : 0x00);
  }
  std::mt19937 random(7);
  bool seen_keyed_but_silent = false;
  for (int effect = 0; effect < 60; ++effect) {
    int voice = static_cast<int>(random() % 7);
    uint16_t f = static_cast<uint16_t>(0x100 + random() % 0x300);
    if (voice == 6) {
      cores.write(0xBD, 0x20);
      cores.write(0xA6, static_cast<uint8_t>(f));
      cores.write(0xB6, static_cast<uint8_t>(f >> 8 | 0x10));
      cores.write(0xBD, 0x30);
    } else {
      cores.write(static_cast<uint16_t>(0xB0 + voice), 0);
      cores.write(static_cast<uint16_t>(0xA0 + voice), static_cast<uint8_t>(f));
      cores.write(static_cast<uint16_t>(0xB0 + voice), static_cast<uint8_t>(f >> 8 | 0x30));
    }
    if (!cores.same_for(random() % 20000))
      return;
    // Slot 3 is voice 0's carrier.
    const opl3_slot &carrier = cores.chip().slot[3];
    seen_keyed_but_silent |= carrier.key != 0 && carrier.eg_gen == 0;
  }
  EXPECT_TRUE(seen_keyed_but_silent) << "no voice faded out while keyed on";
}

// Percussion mode on channels whose phases turn, each drum keyed, released
// and left silent for a while: the high hat, snare and top cymbal take
// their phases from slots 13 and 17 and from the noise, and the left side
// hears the second three slots a step late, silent or not.
TEST(FmCore, PercussionLeftToFadeSoundsTheSame) {
  Cores cores;
  std::mt19937 random(11);
  cores.write(0x01, 0x20); // waveforms
  for (uint16_t channel = 6; channel < 9; ++channel) {
    uint16_t f = static_cast<uint16_t>(0x100 + random() % 0x300);
    cores.write(0xA0 + channel, static_cast<uint8_t>(f));
    cores.write(0xB0 + channel, static_cast<uint8_t>(f >> 8 | (random() % 8) << 2));
    cores.write(0xC0 + channel, static_cast<uint8_t>(random() % 16));
  }
  for (uint16_t slot : {0x10, 0x11, 0x12, 0x13, 0x14, 0x15}) {
    cores.write(0x20 + slot, static_cast<uint8_t>(random() % 16 | (random() % 2) << 6));
    cores.write(0x40 + slot, 0x00);
    cores.write(0x60 + slot, 0xF8);
    cores.write(0x80 + slot, 0x0F);
  }
  for (int hit = 0; hit < 40; ++hit) {
    for (uint16_t slot : {0x10, 0x11, 0x12, 0x13, 0x14, 0x15})
      cores.write(0xE0 + slot, static_cast<uint8_t>(random() % 4));
    cores.write(0xBD, static_cast<uint8_t>(0x20 | (1 + random() % 31)));
    if (!cores.same_for(random() % 2000))
      return;
    cores.write(0xBD, 0x20);
    if (!cores.same_for(3000 + random() % 20000))
      return;
  }
}

// A channel whose phase stays at 0 (frequency number 0) sounds with full
// feedback for a while, falls silent, and has its feedback switched off and
// on again: what the feedback and the last outputs held must count.
TEST(FmCore, FeedbackChangesOnASilentChannelSoundTheSame) {
  Cores cores;
  cores.write(0x60, 0xFF); // modulator: fastest attack, decay and release
  cores.write(0x80, 0x0F);
  cores.write(0x63, 0xFF); // carrier likewise
  cores.write(0x83, 0x0F);
  for (uint32_t start = 0; start < 200; ++start) {
    cores.write(0xC0, 0x0E); // feedback 7
    cores.write(0xB0, 0x20); // key on, frequency 0
    if (!cores.same_for(1 + start))
      return;
    cores.write(0xB0, 0x00); // key off: silent in a few frames
    if (!cores.same_for(64))
      return;
    for (uint8_t feedback : {0x00, 0x0E, 0x00, 0x02, 0x00}) {
      cores.write(0xC0, feedback);
      if (!cores.same_for(8))
        return;
    }
  }
}

} // namespace
