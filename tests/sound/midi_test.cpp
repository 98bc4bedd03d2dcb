// The MIDI interface set-up, with an interface and without one.
#include "pc/pc.h"
#include "recording_host.h"

namespace {

// The virtual time that one wait for the interface spends before it gives up; the no-interface
// cases measure their cost in multiples of it.
constexpr pc::Time kTimeOut = 20480 * pc::kPortAccessCost;

using MidiTest = SoundTest;

TEST_F(MidiTest, SetupSendsResetUartAndTheString) {
  power_on(true, true);
  // power_on clears the flag, so it is set here to send the start of play down the MIDI path; the
  // check below shows that a completed set-up leaves it set.
  g_midi_present = 0xFFFF;
  sound_start_play();
  const std::vector<MpuByte> expected = {
      {true, 0xFF},  {true, 0x3F},  {false, 0xB0}, {false, 0x7B}, {false, 0x00}, {false, 0xFC},
      {false, 0xC3}, {false, 0x2F}, {false, 0xC2}, {false, 0x73}, {false, 0xC1}, {false, 0x75},
      {false, 0xC4}, {false, 0x7F}, {false, 0xB1}, {false, 0x07}, {false, 0x7F}, {false, 0xB2},
      {false, 0x07}, {false, 0x7F}, {false, 0xB3}, {false, 0x07}, {false, 0x50}, {false, 0xB4},
      {false, 0x07}, {false, 0x7F}};
  EXPECT_EQ(host.mpu, expected);
  EXPECT_EQ(g_midi_present, 0xFFFF);
  EXPECT_EQ(g_fm.percussion_mode, 1); // then the FM set-up
  EXPECT_EQ(mpu_command(0xFF), 0xFE);
}

// Each case starts with the flag set and must return -1, clear the flag and spend exactly its
// listed cost. The string costs three timeouts and the set-up only one, although with an interface
// the set-up sends 26 bytes.
TEST_F(MidiTest, WithoutAnInterfaceEveryWaitTimesOut) {
  struct Case {
    const char *name;
    int16_t (*call)();
    pc::Time cost;
  };
  const Case cases[] = {
      {"command", [] { return mpu_command(0xFF); }, kTimeOut},
      {"byte", [] { return mpu_send_byte(0x90); }, kTimeOut},
      {"string",
       [] {
         static const uint8_t three[] = {0xC0, 0x01, 0x02, 0xFF};
         mpu_send(three);
         return int16_t{-1};
       },
       3 * kTimeOut},
      {"setup",
       [] {
         midi_setup();
         return int16_t{-1};
       },
       kTimeOut},
  };
  for (const auto &c : cases) {
    g_midi_present = 0xFFFF;
    pc::Time start = pc::now();
    EXPECT_EQ(c.call(), -1) << c.name;
    EXPECT_EQ(pc::now() - start, c.cost) << c.name;
    EXPECT_EQ(g_midi_present, 0) << c.name;
  }
  // No byte reached the log in any case.
  EXPECT_TRUE(host.mpu.empty());
}

TEST_F(MidiTest, DelayLoopsCountsIterations) {
  pc::Time start = pc::now();
  delay_loops(100);
  EXPECT_EQ(pc::now() - start, 100 * 260 * pc::kDelayIterationCost);
}

} // namespace
