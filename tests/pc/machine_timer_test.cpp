// Channel 0 of the 8254 read through ports 0x43 and 0x40.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/timer.h"

namespace {

TEST(Timer8254, CountsDownByTwoAndReloadsTwicePerPeriod) {
  EXPECT_EQ(pc::timer::count_at(0), 0); // 65536
  EXPECT_EQ(pc::timer::count_at(1 * pc::kTimePerCycle), 65534);
  EXPECT_EQ(pc::timer::count_at(1 * pc::kTimePerCycle + 999), 65534);
  EXPECT_EQ(pc::timer::count_at(32767 * pc::kTimePerCycle), 2);
  EXPECT_EQ(pc::timer::count_at(32768 * pc::kTimePerCycle), 0);
  EXPECT_EQ(pc::timer::count_at(pc::kTickPeriod + 10 * pc::kTimePerCycle), 65516);
}

TEST(Timer8254, LatchIsIgnoredUntilTheLatchedCountIsRead) {
  FakeHost host;
  pc::power_on(pc::MachineConfig{}, &host);
  // Stand just above a high-byte change so a second latch would show.
  auto count_after_access = [] { return pc::timer::count_at(pc::now() + pc::kPortAccessCost); };
  while (count_after_access() < 0x1001 || count_after_access() > 0x1004)
    pc::delay_iterations(1);

  pc::out(0x43, 0x00);
  uint16_t latched = pc::timer::count_at(pc::now());
  uint8_t first = pc::in(0x40);
  pc::out(0x43, 0x00); // ignored: the MSB has not been read
  uint8_t second = pc::in(0x40);
  EXPECT_EQ(first, latched & 0xFF);
  EXPECT_EQ(second, latched >> 8);
  ASSERT_NE(pc::timer::count_at(pc::now()) >> 8, latched >> 8);

  // Once read completely, the next latch takes a fresh count.
  pc::out(0x43, 0x00);
  uint16_t again = pc::timer::count_at(pc::now());
  EXPECT_NE(again, latched);
  EXPECT_EQ(pc::in(0x40), again & 0xFF);
  EXPECT_EQ(pc::in(0x40), again >> 8);

  // Without a latch the live count is read, LSB and MSB alternately.
  uint8_t lsb = pc::in(0x40);
  EXPECT_EQ(lsb, pc::timer::count_at(pc::now()) & 0xFF);
  uint8_t msb = pc::in(0x40);
  EXPECT_EQ(msb, pc::timer::count_at(pc::now()) >> 8);
}

} // namespace
