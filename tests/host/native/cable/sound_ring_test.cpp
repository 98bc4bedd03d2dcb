// The sound latency report (KX_SOUND_LATENCY) finds, for each register
// write, the device's take that played its frame.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "host/native/cable/sound_ring.h"

namespace {

TEST(SoundRing, LatencyReportTimesEachWriteByTheTakeThatPlayedIt) {
  auto ring = std::make_unique<host::SoundRing>();
  ring->reset(true);
  EXPECT_EQ(ring->latency_report({{0, host::wall_ns()}}), "") << "no take yet";
  std::vector<int16_t> frames(2 * 3072, 1), out(2 * 1024);
  ASSERT_TRUE(ring->push(frames.data(), 3072));
  int64_t written = host::wall_ns();
  ring->take(out.data(), 1024); // frames 0..1023
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ring->take(out.data(), 1024); // 1024..2047, 50 ms later
  ring->take(out.data(), 1024); // 2048..: the last take, still running
  // One write in the first take, two in the second (one on its first
  // frame), one in the last.
  std::string report =
      ring->latency_report({{0, written}, {1024, written}, {1500, written}, {2500, written}});
  double mean = 0, within = 0, max = 0;
  ASSERT_EQ(std::sscanf(report.c_str(),
                        "sound latency from FM register write to the device over 3 writes: mean "
                        "%lf ms, 99%% within %lf ms, max %lf ms",
                        &mean, &within, &max),
            3)
      << report;
  // About 0, 50 and 50 ms: the mean two thirds of the largest (a third,
  // had the write on the second take's first frame gone to the first).
  EXPECT_GE(max, 50.0) << report;
  EXPECT_GT(mean, max / 2) << report;
}

} // namespace
