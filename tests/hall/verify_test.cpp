// The worker with the hall's own programs (built beside the tests): what a
// verification stores, and what a fault of the hall's leaves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "hall/entry_bound.h"
#include "hall/recording_check.h"
#include "hall/replay.h"
#include "hall/worker.h"
#include "sanitized.h"

namespace {

// A replay runs under an address-space limit, which a sanitizer build's
// programs (their shadow memory reserved at start) cannot start within.
class Verify : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    build_ = new std::string(kSanitized ? "" : hall::programs_build(KX_DOS_DIR));
  }
  static void TearDownTestSuite() { delete build_; }
  void SetUp() override {
    if (kSanitized)
      GTEST_SKIP() << "replays run the programs under limits a sanitizer build cannot start in";
    ASSERT_FALSE(build_->empty()) << "no programs in " << KX_DOS_DIR;
    char dir[] = "/tmp/kxhall-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    store_ = hall::open_store("sqlite:" + dir_ + "/hall.db");
    config_.programs_dir = KX_DOS_DIR;
    config_.build = *build_;
    config_.programs = {"KXSTART", "KXEGAHI", "KXEGALO", "KXHERC", "KXCOLOR"};
    config_.retry_after = 0;
  }
  void TearDown() override {
    store_.reset();
    std::filesystem::remove_all(dir_);
  }
  // A run of KXEGAHI that starts a game and leaves it with Esc every 12
  // ticks, `games` times.
  std::string games_left(int games) const {
    std::string text = "build " + *build_ + "\nprogram KXEGAHI\nfile KESTRAX.SCR none\n";
    int tick = 5;
    for (int i = 0; i < games; ++i, tick += 12)
      text += std::to_string(tick) + " key p\n" + std::to_string(tick + 3) + " key Space\n" +
              std::to_string(tick + 6) + " key Enter\n" + std::to_string(tick + 9) + " key Esc\n";
    return text + std::to_string(tick) + " quit\n";
  }
  int64_t submit(const std::string &text) {
    hall::CheckedRecording checked = hall::check_recording(text, *build_, config_.programs);
    EXPECT_EQ(checked.status, 0) << checked.error;
    return store_->enqueue({std::to_string(std::hash<std::string>{}(text)), text, "given",
                            checked.first_program, "A", checked.ticks},
                           hall::kMaxQueuedTicks, hall::unix_now());
  }

  static std::string *build_;
  std::string dir_;
  std::unique_ptr<hall::Store> store_;
  hall::WorkerConfig config_;
};

std::string *Verify::build_ = nullptr;

// Every game is played and counted; the best few of each program become
// entries.
TEST_F(Verify, ARunOfManyGamesMakesTheBestFewEntries) {
  int64_t id = submit(games_left(40));
  ASSERT_TRUE(hall::verify_one(*store_, config_, "w"));
  std::optional<hall::SubmissionStatus> s = store_->status(id);
  ASSERT_EQ(s->state, "verified") << s->error;
  EXPECT_EQ(s->entries.size(), hall::kEntriesPerProgram);
  EXPECT_EQ(s->unlisted, 40 - static_cast<int64_t>(hall::kEntriesPerProgram));
  for (size_t i = 0; i < s->entries.size(); ++i) {
    EXPECT_EQ(s->entries[i].rank, static_cast<int64_t>(i) + 1); // equal scores: played first
    EXPECT_EQ(s->entries[i].game, static_cast<int>(i));
  }
}

// No folder for the replay, no program to start: the hall's faults, not the
// recording's. The submission waits in the queue, and is verified once the
// hall is whole again.
TEST_F(Verify, AFaultOfTheHallsLeavesTheSubmissionToBeVerifiedAgain) {
  struct Case {
    const char *what;
    std::string tmpdir, programs_dir;
  } cases[] = {
      {"the temporary folder is gone", dir_ + "/gone", KX_DOS_DIR},
      {"the programs are gone", "", dir_},
  };
  for (const Case &c : cases) {
    int64_t id = submit(games_left(1) + "# " + c.what + "\n");
    const char *saved = std::getenv("TMPDIR");
    std::string saved_tmpdir = saved ? saved : "";
    if (!c.tmpdir.empty())
      setenv("TMPDIR", c.tmpdir.c_str(), 1);
    hall::WorkerConfig broken = config_;
    broken.programs_dir = c.programs_dir;
    ASSERT_TRUE(hall::verify_one(*store_, broken, "w"));
    if (saved)
      setenv("TMPDIR", saved_tmpdir.c_str(), 1);
    else
      unsetenv("TMPDIR");
    std::optional<hall::SubmissionStatus> s = store_->status(id);
    EXPECT_EQ(s->state, "queued") << c.what << ": " << s->error;
    ASSERT_TRUE(hall::verify_one(*store_, config_, "w"));
    EXPECT_EQ(store_->status(id)->state, "verified") << c.what;
  }
}

} // namespace
