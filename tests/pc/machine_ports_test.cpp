// Every port reaches the card that answers there and no other; where no
// card answers, a read gives 0xFF and a write goes nowhere.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

struct PortRead {
  pc::Adapter adapter;
  bool fm_card, mpu401;
  uint16_t port;
  uint8_t expected;
};

TEST(MachinePorts, ReadsReachTheFittedCardOnly) {
  const PortRead cases[] = {
      {pc::Adapter::ega, true, false, 0x20, 0x00}, // interrupt controller
      {pc::Adapter::ega, true, false, 0x21, 0x00},
      {pc::Adapter::ega, true, false, 0x80, 0xFF},  // nothing there
      {pc::Adapter::ega, true, false, 0x43, 0xFF},  // timer control is write-only
      {pc::Adapter::ega, true, false, 0x3C2, 0x70}, // EGA input status 0
      {pc::Adapter::ega, true, false, 0x7C2, 0xFF}, // the same low bits, above the cards
      {pc::Adapter::ega, true, false, 0x388, 0x00}, // FM status: no timer expired
      {pc::Adapter::ega, true, false, 0x389, 0xFF}, // FM data is write-only
      {pc::Adapter::ega, true, false, 0x331, 0xFF}, // no MPU-401 fitted
      {pc::Adapter::ega, true, false, 0xFFFF, 0xFF},
      {pc::Adapter::cga, false, true, 0x3C2, 0xFF}, // not an EGA
      {pc::Adapter::cga, false, true, 0x388, 0xFF}, // no FM card fitted
      {pc::Adapter::cga, false, true, 0x331, 0x80}, // MPU-401: nothing to read
      {pc::Adapter::cga, false, true, 0x3D8, 0xFF}, // CGA mode control is write-only
      {pc::Adapter::hercules, true, false, 0x3C2, 0xFF},
  };
  for (const PortRead &c : cases) {
    FakeHost host;
    pc::MachineConfig config;
    config.adapter = c.adapter;
    config.fm_card = c.fm_card;
    config.mpu401 = c.mpu401;
    pc::power_on(config, &host);
    EXPECT_EQ(pc::in(c.port), c.expected) << "port 0x" << std::hex << c.port;
  }
}

TEST(MachinePorts, WritesAboveTheCardsReachNone) {
  FakeHost host;
  pc::MachineConfig config;
  config.mpu401 = true;
  pc::power_on(config, &host);
  pc::bios_set_video_mode(0x10);
  // A bit mask of 0 would keep the latches (0) instead of the data written.
  pc::out(0x3CE, 8);
  pc::out(0x13CF, 0x00);
  pc::poke(0xA000, 0, 0xFF);
  EXPECT_EQ(pc::peek(0xA000, 0), 0xFF);
  pc::out(0x1388, 0x20);
  pc::out(0x1389, 0x01);
  pc::out(0x1331, 0xFF);
  EXPECT_TRUE(host.fm_writes.empty());
  EXPECT_TRUE(host.mpu_bytes.empty());
  // The same through the cards' own ports (the latches loaded from a blank byte).
  pc::out(0x3CF, 0x00);
  pc::peek(0xA000, 1);
  pc::poke(0xA000, 1, 0xFF);
  EXPECT_EQ(pc::peek(0xA000, 1), 0x00);
  pc::out(0x388, 0x20);
  pc::out(0x389, 0x01);
  pc::out(0x331, 0xFF);
  EXPECT_EQ(host.fm_writes, (std::vector<std::pair<uint8_t, uint8_t>>{{0x20, 0x01}}));
  EXPECT_EQ(host.mpu_bytes, (std::vector<std::pair<bool, uint8_t>>{{true, 0xFF}}));
}

} // namespace
