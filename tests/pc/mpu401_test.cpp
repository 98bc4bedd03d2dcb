// The MPU-401 as the game's command and byte routines talk to it.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

// Each poll is one port read, so a failed wait costs exactly kTries port accesses; the
// absent-interface test checks that elapsed time.
constexpr int kTries = 20480;

// Polls status port 0x331 until bit 6 is clear, meaning the interface will take a write. It gives
// up after kTries reads.
bool wait_ready() {
  for (int i = 0; i < kTries; ++i)
    if (!(pc::in(0x331) & 0x40))
      return true;
  return false;
}

// Sends a command; the acknowledge byte, or -1 on a time-out.
int command(uint8_t c) {
  if (!wait_ready())
    return -1;
  pc::out(0x331, c);
  // After the command, waits for bit 7 to clear, meaning a byte is waiting at 0x330, and returns
  // that byte as the acknowledge.
  for (int i = 0; i < kTries; ++i)
    if (!(pc::in(0x331) & 0x80))
      return pc::in(0x330);
  return -1;
}

bool send(uint8_t b) {
  if (!wait_ready())
    return false;
  pc::out(0x330, b);
  return true;
}

// With no interface both ports read 0xFF, so bit 6 never clears: command spends all its polls in
// wait_ready and send writes nothing.
TEST(Mpu401, AbsentInterfaceTimesOut) {
  FakeHost host;
  pc::power_on(pc::MachineConfig{}, &host);
  EXPECT_EQ(pc::in(0x330), 0xFF);
  EXPECT_EQ(pc::in(0x331), 0xFF);
  pc::Time start = pc::now();
  EXPECT_EQ(command(0xFF), -1);
  EXPECT_EQ(pc::now() - start, kTries * pc::kPortAccessCost);
  EXPECT_FALSE(send(0x90));
  EXPECT_TRUE(host.mpu_bytes.empty());
}

TEST(Mpu401, EmulatedInterfaceAcknowledgesAndLogs) {
  FakeHost host;
  pc::MachineConfig config;
  config.mpu401 = true;
  pc::power_on(config, &host);
  EXPECT_EQ(pc::in(0x331) & 0xC0, 0x80); // ready, nothing to read
  EXPECT_EQ(command(0xFF), 0xFE);
  EXPECT_EQ(command(0x3F), 0xFE);
  // Bit 7 is set again once the acknowledge is read, so each command left exactly one byte to
  // read.
  EXPECT_EQ(pc::in(0x331) & 0x80, 0x80);
  EXPECT_TRUE(send(0xB0));
  EXPECT_TRUE(send(0x7B));
  using B = std::pair<bool, uint8_t>;
  // The host logs commands with true and data bytes with false, in the order they were written.
  EXPECT_EQ(host.mpu_bytes,
            (std::vector<B>{{true, 0xFF}, {true, 0x3F}, {false, 0xB0}, {false, 0x7B}}));
}

} // namespace
