// The window's sound device gets exactly the FM output the WAV file
// records: SDL's disk driver writes the raw stream it is handed (16-bit
// stereo at the card's rate, as asked for), at a pace of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "host/fixture_runner.h"

namespace {

// The bytes from the first frame that is not silence.
std::string from_first_sound(const std::string &frames) {
  for (size_t at = 0; at + 4 <= frames.size(); at += 4)
    if (frames.compare(at, 4, std::string(4, '\0')) != 0)
      return frames.substr(at);
  return {};
}

TEST(WindowSound, DeviceGetsExactlyTheRecordedFrames) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run is not installed";
  std::string dir = fixture::scratch_dir();
  // A note of a second and its fading, then text mode until tick 60.
  fixture::Result r = fixture::run(dir, "--script s.txt --scale 1 --wav fm.wav", "60 quit\n",
                                   "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=device.raw xvfb-run -a");
  ASSERT_EQ(r.status, 0) << r.errors;
  std::string wav = fixture::read_file(dir + "/fm.wav");
  std::string device = fixture::read_file(dir + "/device.raw");
  ASSERT_GT(wav.size(), 44u);
  ASSERT_EQ(device.size() % 4, 0u);
  std::string recorded = from_first_sound(wav.substr(44));
  std::string played = from_first_sound(device);
  ASSERT_GT(recorded.size(), 49716u * 4) << "a second of sound at least";
  ASSERT_GE(played.size(), recorded.size()) << "the device missed the end";
  // Compared in pieces of 1000 frames so that a failure says where.
  for (size_t at = 0; at < recorded.size(); at += 4000) {
    size_t n = std::min<size_t>(4000, recorded.size() - at);
    ASSERT_EQ(played.compare(at, n, recorded, at, n), 0) << "from frame " << at / 4;
  }
  // After the last frame the device may only have played silence.
  EXPECT_EQ(played.find_first_not_of('\0', recorded.size()), std::string::npos);
}

} // namespace
