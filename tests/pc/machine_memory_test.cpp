// Segment:offset memory, the video window and the BIOS data area.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

TEST(MachineMemory, OffsetsWrapInsideTheirSegment) {
  FakeHost host;
  pc::power_on(pc::MachineConfig{}, &host);
  pc::pokew(0x1000, 0xFFFF, 0x1234);
  EXPECT_EQ(pc::peek(0x1000, 0xFFFF), 0x34);
  EXPECT_EQ(pc::peek(0x1000, 0x0000), 0x12); // not 0x2000:0000
  EXPECT_EQ(pc::peek(0x2000, 0x0000), 0x00);
  EXPECT_EQ(pc::peekw(0x1000, 0xFFFF), 0x1234);
  EXPECT_EQ(pc::peek(0x1FFF, 0x000F), 0x34); // the same byte through another segment

  // Addresses past 1 MiB wrap to the bottom, as on the 8086.
  pc::poke(0xFFFF, 0x0010, 0x5A);
  EXPECT_EQ(pc::peek(0x0000, 0x0000), 0x5A);
}

TEST(MachineMemory, BiosDataAreaAndVideoByAdapter) {
  struct Case {
    pc::Adapter adapter;
    int display_bits; // equipment word bits 4-5
    uint8_t mode;
    uint16_t text_segment;
  };
  for (const Case &c :
       {Case{pc::Adapter::ega, 2, 3, 0xB800}, Case{pc::Adapter::cga, 2, 3, 0xB800},
        Case{pc::Adapter::colour_text, 2, 3, 0xB800}, Case{pc::Adapter::hercules, 3, 7, 0xB000}}) {
    FakeHost host;
    pc::MachineConfig config;
    config.adapter = c.adapter;
    pc::power_on(config, &host);
    SCOPED_TRACE(static_cast<int>(c.adapter));
    EXPECT_EQ(pc::peekw(pc::kBiosDataSegment, pc::kBdaEquipmentWord) >> 4 & 3, c.display_bits);
    EXPECT_EQ(pc::peek(pc::kBiosDataSegment, 0x49), c.mode);
    EXPECT_EQ(pc::peekw(pc::kBiosDataSegment, pc::kBdaTickCount), 0);

    // Text memory belongs to the adapter and is shown in the picture.
    pc::pokew(c.text_segment, 0, 0x0741);
    EXPECT_EQ(pc::peekw(c.text_segment, 0), 0x0741);
    pc::Picture picture = pc::scan_out();
    ASSERT_EQ(picture.kind, pc::Picture::Kind::text);
    EXPECT_EQ(picture.text.cells[0], 0x0741);
  }
}

} // namespace
