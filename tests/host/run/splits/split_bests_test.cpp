// The player's best parts, kept in a file, and the split timer's lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/run/splits/split_bests.h"

namespace {

namespace fs = std::filesystem;

TEST(SplitBests, KeepTheBestOfEachPartAndSumThemAcrossAFile) {
  fs::path file = fs::temp_directory_path() / ("kx-splits-" + std::to_string(getpid()) + ".json");
  {
    host::SplitBests bests(file.string());
    EXPECT_TRUE(bests.add("KXEGAHI", {"mission 1", 800, 820}));
    EXPECT_FALSE(bests.add("KXEGAHI", {"mission 1", 801, 900})); // slower: not kept
    EXPECT_TRUE(bests.add("KXEGAHI", {"mission 1", 736, 756}));
    EXPECT_TRUE(bests.add("KXEGAHI", {"jets bonus", 430, 1186}));
    EXPECT_TRUE(bests.add("KXHERC", {"mission 1", 999, 1020}));
    ASSERT_TRUE(bests.save());
  }
  host::SplitBests again(file.string());
  EXPECT_EQ(again.best("KXEGAHI", "mission 1"), 736u);
  EXPECT_EQ(again.best("KXEGAHI", "mission 2"), 0u);
  EXPECT_EQ(again.best_possible("KXEGAHI"), 736u + 430u);
  EXPECT_EQ(again.best_possible("KXCOLOR"), 0u);
  fs::remove(file);

  // A damaged file is no bests, not a failure.
  std::ofstream(file) << "{\"KXEGAHI\":";
  EXPECT_EQ(host::SplitBests(file.string()).best_possible("KXEGAHI"), 0u);
  fs::remove(file);
}

TEST(SplitBests, TheTimerSaysThePartItsTimeAgainstTheBestAndTheBestPossible) {
  host::SplitBests bests("");
  bests.add("KXEGAHI", {"mission 1", 182, 200});
  host::SplitTracker tracker;
  tracker.look("briefing", 1, 10, 10);
  tracker.look("playing", 1, 21, 20);
  EXPECT_EQ(host::split_timer_lines(tracker, bests, "KXEGAHI", 20 + 91),
            (std::vector<std::string>{"mission 1  0:05.0", "-0:05.0 against best",
                                      "best possible 0:10.0"}));
  EXPECT_EQ(host::split_timer_lines(tracker, bests, "KXEGAHI", 20 + 200)[1],
            "+0:01.0 against best");
  EXPECT_EQ(host::split_time(1092), "1:00.0"); // 59.98 s, to the tenth
  // The wall time the window and the page add: tenths cut, not rounded.
  EXPECT_EQ(host::split_wall_line(41299, 3600000 + 5950), "wall 0:41.2 / 60:05.9");
}

} // namespace
