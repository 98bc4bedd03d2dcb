// The FM card: its status register and timers as the detection sequence
// sees them, the register log, and the synthesized output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "fake_host.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

// The driver's register write: index, 6 status reads, value, 35 reads.
void fm_write(uint8_t reg, uint8_t value) {
  pc::out(0x388, reg);
  for (int i = 0; i < 6; ++i)
    pc::in(0x388);
  pc::out(0x389, value);
  for (int i = 0; i < 35; ++i)
    pc::in(0x388);
}

struct Detection {
  uint8_t before, after;
};

// Timer 1 started with `count` and polled 200 times.
Detection detect(uint8_t count = 0xFF) {
  fm_write(0x04, 0x60);
  fm_write(0x04, 0x80);
  uint8_t before = pc::in(0x388);
  fm_write(0x02, count);
  fm_write(0x04, 0x21);
  for (int i = 0; i < 200; ++i)
    pc::in(0x388);
  uint8_t after = pc::in(0x388);
  fm_write(0x04, 0x60);
  fm_write(0x04, 0x80);
  return {before, after};
}

pc::MachineConfig fm_config(bool card, bool output = false) {
  pc::MachineConfig config;
  config.fm_card = card;
  config.fm_output = output;
  return config;
}

TEST(FmCard, DetectionFindsTheCard) {
  FakeHost host;
  pc::power_on(fm_config(true), &host);
  Detection d = detect();
  EXPECT_EQ(d.before, 0x00);
  EXPECT_EQ(d.after, 0xC0);
  using W = std::pair<uint8_t, uint8_t>;
  EXPECT_EQ(host.fm_writes,
            (std::vector<W>{{4, 0x60}, {4, 0x80}, {2, 0xFF}, {4, 0x21}, {4, 0x60}, {4, 0x80}}));
  EXPECT_EQ(pc::in(0x388), 0x00); // flags reset by the last write
}

TEST(FmCard, NoCardAnswersAllOnes) {
  FakeHost host;
  pc::power_on(fm_config(false, true), &host);
  Detection d = detect();
  EXPECT_EQ(d.before, 0xFF);
  EXPECT_EQ(d.after, 0xFF);
  EXPECT_TRUE(host.fm_writes.empty());
  pc::fm_render_to_now();
  EXPECT_TRUE(host.samples.empty());
}

TEST(FmCard, TimersRunInTheirOwnUnits) {
  FakeHost host;
  pc::power_on(fm_config(true), &host);
  // 256 units of 80 us (20.48 ms) have not passed during 200 reads.
  EXPECT_EQ(detect(0x00).after, 0x00);

  // Timer 2: 2 units of 320 us; masked timer 1 stays clear.
  fm_write(0x03, 0xFE);
  fm_write(0x04, 0x42);
  pc::delay_iterations(550);
  EXPECT_EQ(pc::in(0x388), 0x00);
  pc::delay_iterations(150);
  EXPECT_EQ(pc::in(0x388), 0xA0);
  fm_write(0x04, 0x80);
  EXPECT_EQ(pc::in(0x388), 0x00);
}

int peak(const std::vector<int16_t> &samples, size_t from, size_t to) {
  int p = 0;
  for (size_t i = from; i < to && i < samples.size(); ++i)
    p = std::max(p, std::abs(static_cast<int>(samples[i])));
  return p;
}

// A sine tone on voice 0, as an OPL2 takes it, keyed on.
void key_on_tone() {
  for (auto [reg, value] : std::initializer_list<std::pair<uint8_t, uint8_t>>{{0x20, 0x21},
                                                                              {0x23, 0x21},
                                                                              {0x40, 0x3F},
                                                                              {0x43, 0x00},
                                                                              {0x60, 0xF0},
                                                                              {0x63, 0xF0},
                                                                              {0x80, 0x0F},
                                                                              {0x83, 0x0F},
                                                                              {0xA0, 0x98},
                                                                              {0xB0, 0x31}})
    fm_write(reg, value);
}

TEST(FmCard, OutputFollowsTheVirtualClock) {
  FakeHost host;
  pc::power_on(fm_config(true, true), &host);
  key_on_tone();
  pc::Time on = pc::now();
  pc::delay_iterations(100000); // ~0.1 s of tone
  fm_write(0xB0, 0x11);         // key off: fast release
  pc::Time off = pc::now();
  pc::delay_iterations(3000000); // ~3 s
  pc::fm_render_to_now();

  // Stereo frames, exactly as many as the clock has run.
  auto frames_at = [](pc::Time t) {
    return static_cast<size_t>(static_cast<unsigned __int128>(t) * pc::kFmSampleRate /
                               pc::kTimePerSecond);
  };
  ASSERT_EQ(host.samples.size(), 2 * frames_at(pc::now()));
  size_t on_frame = frames_at(on), off_frame = frames_at(off);
  EXPECT_EQ(peak(host.samples, 0, 2 * on_frame), 0);
  EXPECT_GT(peak(host.samples, 2 * on_frame, 2 * off_frame), 1000);
  // Long after the release the output is plain silence.
  EXPECT_EQ(peak(host.samples, host.samples.size() - 2 * pc::kFmSampleRate, host.samples.size()),
            0);
  // A host idling in a halt renders ahead of the clock; nothing is rendered twice.
  pc::fm_render_to(pc::now() + pc::kTickPeriod);
  EXPECT_EQ(host.samples.size(), 2 * frames_at(pc::now() + pc::kTickPeriod));
  pc::fm_render_to_now();
  EXPECT_EQ(host.samples.size(), 2 * frames_at(pc::now() + pc::kTickPeriod));
}

// Nobody listening: the output stops while the card goes on for the
// program (its timers, its status); started again, the chip takes the voices
// as the registers hold them, and its frames count from the new start.
TEST(FmCard, OutputStopsAndStartsAgainFromTheRegisters) {
  FakeHost host;
  pc::power_on(fm_config(true, true), &host);
  key_on_tone();
  pc::delay_iterations(100000);
  pc::fm_render_to_now();
  size_t before_stop = host.samples.size();
  ASSERT_GT(before_stop, 0u);

  pc::fm_stop_output();
  pc::delay_iterations(100000);
  Detection detection = detect();
  EXPECT_EQ(detection.before, 0x00);
  EXPECT_EQ(detection.after, 0xC0);
  pc::fm_render_to_now();
  EXPECT_EQ(host.samples.size(), before_stop);

  pc::Time start = pc::now();
  pc::fm_start_output();
  pc::delay_iterations(100000);
  pc::fm_render_to_now();
  size_t frames = static_cast<size_t>(static_cast<unsigned __int128>(pc::now() - start) *
                                      pc::kFmSampleRate / pc::kTimePerSecond);
  ASSERT_EQ(host.samples.size(), before_stop + 2 * frames);
  // The voice still keyed on sounds at once.
  EXPECT_GT(peak(host.samples, before_stop, host.samples.size()), 1000);
}

TEST(FmCard, NoOutputWhenSynthesisIsOff) {
  FakeHost host;
  pc::power_on(fm_config(true, false), &host);
  fm_write(0xB0, 0x31);
  pc::delay_iterations(100000);
  pc::fm_render_to_now();
  EXPECT_TRUE(host.samples.empty());
  EXPECT_EQ(host.fm_writes.size(), 1u);
}

} // namespace
