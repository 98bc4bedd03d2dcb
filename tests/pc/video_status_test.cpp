#include <cstdint>

#include <gtest/gtest.h>

#include "fake_host.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

// Programs poll the status port for the retrace; its bits must move with
// the machine's clock, which every port access advances.
TEST(VideoStatus, RetraceBitsChangeWhileTheProgramPolls) {
  struct Case {
    pc::Adapter adapter;
    uint16_t port;
    uint8_t bit;
  };
  const Case cases[] = {
      {pc::Adapter::ega, 0x3DA, 0x08},      {pc::Adapter::ega, 0x3DA, 0x01},
      {pc::Adapter::cga, 0x3DA, 0x08},      {pc::Adapter::cga, 0x3DA, 0x01},
      {pc::Adapter::hercules, 0x3BA, 0x80}, {pc::Adapter::hercules, 0x3BA, 0x01},
  };
  for (const Case &c : cases) {
    FakeHost host;
    pc::MachineConfig config;
    config.adapter = c.adapter;
    config.fm_card = false;
    pc::power_on(config, &host);
    uint8_t first = pc::in(c.port) & c.bit;
    int reads = 0;
    while ((pc::in(c.port) & c.bit) == first && reads < 40000)
      ++reads;
    EXPECT_LT(reads, 40000) << "port " << c.port << " bit " << int(c.bit);
  }
}

} // namespace
