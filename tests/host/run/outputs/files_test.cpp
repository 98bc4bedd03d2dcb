#include <gtest/gtest.h>

#include "host/fixture_runner.h"
#include "host/picture/png.h"
#include "host/run/outputs/wav_writer.h"

namespace {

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
  ASSERT_EQ(data.size(), 44u + 12u);
  EXPECT_EQ(data.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(data, 4), 36u + 12u);
  EXPECT_EQ(le32(data, 24), 49716u);
  EXPECT_EQ(le32(data, 40), 12u);
  EXPECT_EQ(static_cast<int16_t>(le32(data, 52)), 3); // the appended frame, left
}

// A WAV file's sizes are 32-bit: at its largest it takes no more frames,
// and its header still counts what it holds (here a small limit of ten
// frames stands for the 4 GiB).
TEST(Wav, AFullFileStopsTakingFramesAndStaysValid) {
  std::string path = fixture::scratch_dir() + "/full.wav";
  int16_t frames[2 * 8];
  for (int i = 0; i < 16; ++i)
    frames[i] = static_cast<int16_t>(i + 1);
  for (uint32_t largest : {40u, 42u}) { // a frame that would not fit whole is left out
    SCOPED_TRACE(largest);
    {
      host::WavWriter wav(largest);
      ASSERT_TRUE(wav.open(path, 49716, false));
      wav.write(frames, 6);
      EXPECT_FALSE(wav.full());
      wav.write(frames, 8); // four of them fit
      EXPECT_TRUE(wav.full());
      std::string data = fixture::read_file(path); // valid at once, before closing
      ASSERT_EQ(data.size(), 44u + 40u);
      EXPECT_EQ(le32(data, 4), 36u + 40u);
      EXPECT_EQ(le32(data, 40), 40u);
      EXPECT_EQ(static_cast<int16_t>(le32(data, 44 + 36)), 7); // the tenth frame, left
      wav.write(frames, 8);
      EXPECT_TRUE(wav.problem().empty());
    }
    {
      host::WavWriter wav(largest); // a program started in place continues it
      ASSERT_TRUE(wav.open(path, 49716, true));
      EXPECT_TRUE(wav.full());
      wav.write(frames, 1);
    }
    std::string data = fixture::read_file(path);
    EXPECT_EQ(data.size(), 44u + 40u);
    EXPECT_EQ(le32(data, 40), 40u);
  }
  EXPECT_EQ(host::WavWriter::kLargestData, 0xFFFFFFD8u); // 36 more is the largest RIFF size
}

} // namespace
