// The window's picture kept up to date from the adapter's own record of
// changes must always equal a whole scan-out, and name exactly the columns
// of each row that changed.
#include <algorithm>
#include <random>

#include "video_test_util.h"

using namespace video_test;

namespace {

// One adapter and mode to check. It gives the segment and the number of bytes the random writes
// cover, and a function that makes one of the register writes the programs make.
struct Scene {
  const char *name;
  pc::Adapter adapter;
  uint8_t mode;
  uint16_t segment;
  uint16_t memory_size;
  void (*registers)(std::mt19937 &random); // a register write the programs make
};

// Makes one register change per call. A bit mask or map mask alone alters nothing on screen, while
// a palette entry does, so the spans are checked against real picture differences, not against
// what was written.
void ega_registers(std::mt19937 &random) {
  switch (random() % 4) {
  case 0: // bit mask, as every sprite byte does
    gc(8, static_cast<uint8_t>(random()));
    break;
  case 1: // a palette entry
    // Attribute controller writes go index first, then value, both to port 0x3C0.
    out(0x3C0, static_cast<uint8_t>(random() % 16));
    out(0x3C0, static_cast<uint8_t>(random() % 64));
    break;
  case 2:
    map_mask(static_cast<uint8_t>(random() % 16));
    break;
  default: // set/reset and XOR
    gc(0, static_cast<uint8_t>(random() % 16));
    gc(1, static_cast<uint8_t>(random() % 16));
    // 0x18 in the function register selects XOR, so later writes XOR into the latched data.
    gc(3, 0x18);
    break;
  }
}

void cga_registers(std::mt19937 &random) {
  out(0x3D9, static_cast<uint8_t>(random() % 64));
}

void hercules_registers(std::mt19937 &random) {
  // Bit 7 of the mode control port chooses which page is shown.
  out(0x3B8, random() % 2 ? 0x0A : 0x8A); // page 0 or 1 shown
}

void text_registers(std::mt19937 &random) {
  // CRTC registers 14 and 15 hold the high and low bytes of the cursor address.
  out(0x3D4, 14); // the cursor moves
  out(0x3D5, static_cast<uint8_t>(random() % 8));
  out(0x3D4, 15);
  out(0x3D5, static_cast<uint8_t>(random()));
}

// Hercules graphics is entered the way the game does it: configuration switch 3, the twelve CRTC
// values, then 0x0A to the mode port. The other adapters use the BIOS mode set.
void enter(const Scene &scene) {
  pc::video::reset(scene.adapter);
  if (scene.adapter == pc::Adapter::hercules) {
    const uint8_t crtc[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x02, 0x03, 0, 0};
    out(0x3BF, 3);
    for (int i = 0; i < 12; ++i) {
      out(0x3B4, static_cast<uint8_t>(i));
      out(0x3B5, crtc[i]);
    }
    out(0x3B8, 0x0A);
  } else {
    pc::video::set_mode(scene.mode);
  }
}

TEST(VideoChanges, KeptPictureEqualsAWholeScanOutAndNamesTheChangedRows) {
  const Scene scenes[] = {
      {"EGA 640x350", pc::Adapter::ega, 0x10, 0xA000, 28000, ega_registers},
      {"EGA 640x200", pc::Adapter::ega, 0x0E, 0xA000, 16000, ega_registers},
      {"CGA 320x200", pc::Adapter::cga, 4, 0xB800, 0x4000, cga_registers},
      {"Hercules", pc::Adapter::hercules, 0, 0xB000, 0xFFFF, hercules_registers},
      {"colour text", pc::Adapter::colour_text, 3, 0xB800, 4000, text_registers},
      {"EGA text", pc::Adapter::ega, 3, 0xB800, 4000, text_registers},
  };
  for (const Scene &scene : scenes) {
    SCOPED_TRACE(scene.name);
    // A fixed seed makes a failing round repeat on each run.
    std::mt19937 random(7);
    enter(scene);
    pc::Picture kept;
    std::vector<pc::RowSpan> changed;
    // The kept picture starts empty, so the first call must report a change.
    ASSERT_TRUE(pc::video::scan_out_changes(kept, changed));
    // Holds the previous whole picture; each round's expected spans are its differences from this
    // one.
    pc::Picture before = pc::video::scan_out();
    for (int round = 0; round < 60; ++round) {
      // Some rounds write nothing, some a few bytes, some registers too.
      int writes = round % 5 == 0 ? 0 : static_cast<int>(random() % 40);
      for (int i = 0; i < writes; ++i) {
        // memory_size keeps offsets inside the shown memory, for example 28000 = 80 bytes × 350
        // rows for EGA 640x350.
        uint16_t offset = static_cast<uint16_t>(random() % scene.memory_size);
        if (scene.segment == 0xA000)
          peek(scene.segment, offset); // the latches, as the game's XOR drawing
        poke(scene.segment, offset, static_cast<uint8_t>(random()));
      }
      // Rounds 3, 10, 17 and so on also make register writes.
      if (round % 7 == 3)
        scene.registers(random);
      pc::Picture whole = pc::video::scan_out();
      bool any = pc::video::scan_out_changes(kept, changed);
      ASSERT_EQ(kept.kind, whole.kind);
      if (whole.kind == pc::Picture::Kind::graphics) {
        ASSERT_EQ(kept.pixels, whole.pixels) << "round " << round;
        ASSERT_EQ(whole.pixels.size(), before.pixels.size());
        for (int y = 0; y < whole.height; ++y) {
          // The first and the last column that differ, or none.
          pc::RowSpan differs{whole.width, 0};
          for (int x = 0; x < whole.width; ++x)
            if (whole.pixels[y * whole.width + x] != before.pixels[y * before.width + x])
              differs = {std::min(differs.first, x), x + 1};
          // Nothing changed: the spans are as the last call left them.
          pc::RowSpan named = any ? changed[static_cast<size_t>(y)] : pc::RowSpan{};
          if (differs.empty()) {
            ASSERT_TRUE(named.empty()) << "round " << round << " row " << y;
          } else {
            ASSERT_TRUE(any);
            ASSERT_EQ(named.first, differs.first) << "round " << round << " row " << y;
            ASSERT_EQ(named.end, differs.end) << "round " << round << " row " << y;
          }
        }
      } else {
        // Text rows are checked only for being marked, not for their exact columns.
        ASSERT_TRUE(std::equal(std::begin(kept.text.cells), std::end(kept.text.cells),
                               std::begin(whole.text.cells)));
        ASSERT_EQ(kept.text.cursor_row, whole.text.cursor_row);
        ASSERT_EQ(kept.text.cursor_column, whole.text.cursor_column);
        for (int row = 0; row < 25; ++row) {
          bool differs = !std::equal(whole.text.cells + row * 80, whole.text.cells + row * 80 + 80,
                                     before.text.cells + row * 80);
          if (differs) {
            ASSERT_TRUE(any && !changed[static_cast<size_t>(row)].empty()) << "round " << round;
          }
        }
        // A cursor move must mark both the row it left and the row it entered.
        if (whole.text.cursor_row != before.text.cursor_row ||
            whole.text.cursor_column != before.text.cursor_column) {
          ASSERT_TRUE(any);
          EXPECT_FALSE(changed[static_cast<size_t>(whole.text.cursor_row)].empty());
          EXPECT_FALSE(changed[static_cast<size_t>(before.text.cursor_row)].empty());
        }
      }
      // Only a round with no byte or register writes must report no change.
      if (writes == 0 && round % 7 != 3) {
        EXPECT_FALSE(any) << "nothing was written in round " << round;
      }
      before = std::move(whole);
    }
  }
}

TEST(VideoChanges, ModeSetChangesEveryRow) {
  // Counts the rows whose span is not empty.
  auto rows = [](const std::vector<pc::RowSpan> &changed) {
    return std::count_if(changed.begin(), changed.end(),
                         [](pc::RowSpan span) { return !span.empty(); });
  };
  pc::video::reset(pc::Adapter::ega);
  pc::Picture kept;
  std::vector<pc::RowSpan> changed;
  pc::video::scan_out_changes(kept, changed);
  // The first call took in the state after reset, so with nothing written the second reports
  // nothing.
  EXPECT_FALSE(pc::video::scan_out_changes(kept, changed));
  pc::video::set_mode(0x10);
  ASSERT_TRUE(pc::video::scan_out_changes(kept, changed));
  EXPECT_EQ(kept.height, 350);
  EXPECT_EQ(rows(changed), 350);
  poke(0xA000, 80 * 100 + 5, 0xFF); // one byte on row 100: pixels 40 to 47
  ASSERT_TRUE(pc::video::scan_out_changes(kept, changed));
  EXPECT_EQ(rows(changed), 1);
  EXPECT_EQ(changed[100].first, 40);
  EXPECT_EQ(changed[100].end, 48);
  // Changes are judged by the picture, not by writes, so rewriting the same byte reports nothing.
  poke(0xA000, 80 * 100 + 5, 0xFF); // the same again: written, but nothing changed
  EXPECT_FALSE(pc::video::scan_out_changes(kept, changed));
  pc::video::set_mode(3);
  ASSERT_TRUE(pc::video::scan_out_changes(kept, changed));
  EXPECT_EQ(kept.kind, pc::Picture::Kind::text);
  EXPECT_EQ(rows(changed), 25);
}

} // namespace
