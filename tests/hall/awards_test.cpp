// What the hall awards from its own replay of a run: the achievements the
// headless log of the same recording says were unlocked hardcore, none
// after a rewind, the run's splits, and the lists built from them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "hall/awards.h"
#include "hall/recording_check.h"
#include "hall/replay.h"
#include "hall/worker.h"
#include "sanitized.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path &path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class Awards : public ::testing::Test {
protected:
  void SetUp() override {
    if (kSanitized)
      GTEST_SKIP() << "replays run the programs under limits a sanitizer build cannot start in";
    build_ = hall::programs_build(KX_DOS_DIR);
    ASSERT_FALSE(build_.empty());
    char dir[] = "/tmp/kxhall-awards-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    store_ = hall::open_store("sqlite:" + dir_ + "/hall.db");
    config_.programs_dir = KX_DOS_DIR;
    config_.build = build_;
    config_.programs = {"KXSTART", "KXEGAHI", "KXEGALO", "KXHERC", "KXCOLOR"};
  }
  void TearDown() override {
    store_.reset();
    fs::remove_all(dir_);
  }
  // The recorded game that completes mission 1 and reaches the bonus round,
  // as a recording of this build, with `note` (a line) before its first key.
  std::string recording(const std::string &note = "") const {
    std::string keys = read(fs::path(KX_SOURCE_DIR) / "tests/programs/mission_one_run.txt");
    return "build " + build_ + "\nprogram KXEGAHI\nfile KESTRAX.SCR none\n" + note + keys;
  }
  int64_t verified(const std::string &text) {
    hall::CheckedRecording checked = hall::check_recording(text, build_, config_.programs);
    EXPECT_EQ(checked.status, 0) << checked.error;
    int64_t id = store_->enqueue({std::to_string(std::hash<std::string>{}(text)), text, "ACE",
                                  checked.first_program, "A", checked.ticks},
                                 hall::kMaxQueuedTicks, hall::unix_now());
    EXPECT_TRUE(hall::verify_one(*store_, config_, "w"));
    EXPECT_EQ(store_->status(id)->state, "verified");
    return id;
  }

  std::string build_, dir_;
  std::unique_ptr<hall::Store> store_;
  hall::WorkerConfig config_;
};

TEST_F(Awards, TheHallAwardsWhatTheHeadlessLogSaysAndNothingAfterARewind) {
  // The same recording played headless, as a player would.
  std::ofstream(dir_ + "/run.txt") << recording();
  std::string command = "cd '" + dir_ + "' && '" KX_DOS_DIR "/KXEGAHI.EXE' --headless --script " +
                        "run.txt --achievements-log unlocks.log > out.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << read(dir_ + "/out.txt");
  std::optional<std::vector<hall::Award>> logged =
      hall::hardcore_awards(read(dir_ + "/unlocks.log"), "ACE");
  ASSERT_TRUE(logged);
  ASSERT_FALSE(logged->empty());

  int64_t id = verified(recording());
  // The same unlocks at the same ticks (in the store's order).
  auto as_set = [](const std::vector<hall::Award> &awards) {
    std::set<std::tuple<std::string, int64_t, std::string>> out;
    for (const hall::Award &a : awards)
      out.emplace(a.achievement, a.tick, a.name);
    return out;
  };
  EXPECT_EQ(as_set(store_->awards(id)), as_set(*logged));
  std::vector<hall::RunSplit> splits = store_->splits(id);
  ASSERT_EQ(splits.size(), 2u);
  EXPECT_EQ(splits[0].part, "mission 1");
  EXPECT_EQ(splits[0].ticks, 736);
  EXPECT_FALSE(splits[0].assisted);

  // Rewound at its start: no award, its splits marked.
  int64_t rewound = verified(recording("3 note rewound\n"));
  EXPECT_TRUE(store_->awards(rewound).empty());
  ASSERT_EQ(store_->splits(rewound).size(), 2u);
  EXPECT_TRUE(store_->splits(rewound)[0].assisted);
  std::vector<hall::BestPart> best = hall::best_parts(store_->splits(std::nullopt));
  ASSERT_EQ(best.size(), 2u);
  EXPECT_EQ(best[0].submission, id);

  std::string all = hall::achievements_json(store_->awards(std::nullopt));
  EXPECT_NE(all.find(R"({"description":"Complete mission 1: three bombers down and back on the )"
                     R"(runway.","id":"mission-1","players":1,"title":"First sortie"})"),
            std::string::npos)
      << all;
}

TEST_F(Awards, FourScreensIsANamesAcrossRuns) {
  std::vector<hall::Award> all;
  for (const char *program : {"KXEGAHI", "KXEGALO", "KXHERC"})
    all.push_back({1, "mission-1", program, "ACE", 500});
  all.push_back({2, "mission-1", "KXCOLOR", "BOB", 500});
  EXPECT_FALSE(hall::achievements_of("ACE", all).count("all-adapters"));
  all.push_back({3, "mission-1", "KXCOLOR", "ACE", 500});
  EXPECT_TRUE(hall::achievements_of("ACE", all).count("all-adapters"));
  EXPECT_FALSE(hall::achievements_of("BOB", all).count("all-adapters"));
}

TEST_F(Awards, ALogLineTheProgramsDoNotWriteIsRefused) {
  EXPECT_FALSE(
      hall::hardcore_awards("{\"tick\":5,\"id\":\"made-up\",\"program\":\"KXEGAHI\"}\n", "ACE"));
  EXPECT_FALSE(hall::hardcore_awards("not json\n", "ACE"));
  EXPECT_FALSE(hall::parse_splits_log("{\"part\":\"mission 1\"}\n", false));
}

} // namespace
