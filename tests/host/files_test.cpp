/*
 * Checks that host::write_png produces a file libpng reads back pixel for pixel and fails on a
 * path it cannot create, and that a WavWriter reopened with its append flag continues both the
 * sample data and the RIFF header sizes.
 */
#include <gtest/gtest.h>

#include "fixture_runner.h"
#include "host/png.h"
#include "host/wav_writer.h"

namespace {

// Each byte goes through uint8_t so a negative char does not sign-extend; the top byte is widened
// before its shift by 24.
uint32_t le32(const std::string &data, size_t at) {
  return static_cast<uint8_t>(data[at]) | static_cast<uint8_t>(data[at + 1]) << 8 |
         static_cast<uint8_t>(data[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(data[at + 3])) << 24;
}

TEST(Png, WritesWhatLibpngReadsBack) {
  std::string dir = fixture::scratch_dir();
  const uint32_t pixels[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xAA5500, 0xFFFFFF, 0};
  ASSERT_TRUE(host::write_png(dir + "/p.png", 3, 2, pixels));
  fixture::Png png = fixture::read_png(dir + "/p.png");
  ASSERT_EQ(png.width, 3);
  ASSERT_EQ(png.height, 2);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(png.at(i % 3, i / 3), pixels[i]);
  EXPECT_FALSE(host::write_png(dir + "/no/such/dir.png", 3, 2, pixels));
}

TEST(Wav, AppendContinuesTheDataAndHeader) {
  std::string path = fixture::scratch_dir() + "/a.wav";
  const int16_t frames[6] = {1, -1, 2, -2, 3, -3};
  {
    host::WavWriter wav;
    ASSERT_TRUE(wav.open(path, 49716, false));
    wav.write(frames, 2);
  }
  {
    host::WavWriter wav;
    ASSERT_TRUE(wav.open(path, 49716, true));
    wav.write(frames + 4, 1);
  }
  std::string data = fixture::read_file(path);
  // A 44-byte header plus 12 data bytes: three stereo 16-bit frames, two written and one appended.
  ASSERT_EQ(data.size(), 44u + 12u);
  EXPECT_EQ(data.substr(0, 4), "RIFF");
  // The RIFF size is 36 plus the data size, so the append must have rewritten it.
  EXPECT_EQ(le32(data, 4), 36u + 12u);
  EXPECT_EQ(le32(data, 24), 49716u);
  EXPECT_EQ(le32(data, 40), 12u);
  // Byte 52 starts the third frame (44 + 2 × 4); the int16_t cast keeps its left sample,
  // frames[4].
  EXPECT_EQ(static_cast<int16_t>(le32(data, 52)), 3); // the appended frame, left
}

} // namespace
