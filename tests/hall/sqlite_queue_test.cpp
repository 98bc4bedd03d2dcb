#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "hall/store.h"

namespace {

class SqliteQueue : public ::testing::Test {
protected:
  void SetUp() override {
    char dir[] = "/tmp/kxhall-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    store_ = hall::open_store("sqlite:" + dir_ + "/hall.db");
  }
  void TearDown() override {
    store_.reset();
    std::filesystem::remove_all(dir_);
  }
  static hall::Entry game(const char *program, int64_t score, int game = 0) {
    hall::Entry e;
    e.program = program;
    e.score = score;
    e.game = game;
    e.name = "N";
    return e;
  }
  std::string dir_;
  std::unique_ptr<hall::Store> store_;
};

TEST_F(SqliteQueue, TheSameRecordingIsOneSubmission) {
  int64_t a = store_->enqueue("h1", "rec one", "", 100);
  EXPECT_EQ(store_->enqueue("h1", "rec one", "other", 200), a);
  EXPECT_NE(store_->enqueue("h2", "rec two", "", 300), a);
  EXPECT_EQ(store_->recording(a), "rec one");
  EXPECT_EQ(store_->status(a)->state, "queued");
  EXPECT_FALSE(store_->status(999));
}

TEST_F(SqliteQueue, AClaimIsOnesUntilItsLeaseRunsOut) {
  int64_t id = store_->enqueue("h1", "rec", "given", 100);
  std::optional<hall::Submission> job = store_->claim("w1", 1000, 60);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->id, id);
  EXPECT_EQ(job->given_name, "given");
  EXPECT_FALSE(store_->claim("w2", 1030, 60)); // still w1's
  // w1 dies; after its lease w2 takes the job, and w1's late answer is not taken.
  job = store_->claim("w2", 1061, 60);
  ASSERT_TRUE(job);
  EXPECT_FALSE(store_->complete(id, "w1", {game("KXEGAHI", 5)}, 1070));
  EXPECT_FALSE(store_->reject(id, "w1", 422, "late"));
  EXPECT_TRUE(store_->complete(id, "w2", {game("KXEGAHI", 700), game("KXEGAHI", 30, 1)}, 1080));
  EXPECT_FALSE(store_->complete(id, "w2", {game("KXEGAHI", 700)}, 1090)); // once only
  std::optional<hall::SubmissionStatus> s = store_->status(id);
  EXPECT_EQ(s->state, "verified");
  ASSERT_EQ(s->entries.size(), 2u);
  EXPECT_FALSE(store_->claim("w3", 5000, 60)); // nothing left
}

TEST_F(SqliteQueue, RejectedSubmissionsKeepTheirReason) {
  int64_t id = store_->enqueue("h1", "rec", "", 100);
  ASSERT_TRUE(store_->claim("w", 100, 60));
  EXPECT_TRUE(store_->reject(id, "w", 422, "the replay ran over its time"));
  std::optional<hall::SubmissionStatus> s = store_->status(id);
  EXPECT_EQ(s->state, "rejected");
  EXPECT_EQ(s->error_status, 422);
  EXPECT_EQ(s->error, "the replay ran over its time");
  EXPECT_TRUE(s->entries.empty());
}

// Best first; an equal score ranks below the one verified before it.
TEST_F(SqliteQueue, EntriesAreRankedPerProgram) {
  const std::pair<const char *, int64_t> runs[] = {
      {"KXEGAHI", 300}, {"KXEGAHI", 900}, {"KXHERC", 50}, {"KXEGAHI", 300}};
  std::vector<int64_t> ids;
  for (size_t i = 0; i < std::size(runs); ++i) {
    ids.push_back(store_->enqueue("h" + std::to_string(i), "rec", "", 1));
    ASSERT_TRUE(store_->claim("w", 10, 60));
    ASSERT_TRUE(store_->complete(ids.back(), "w", {game(runs[i].first, runs[i].second)}, 10));
  }
  std::vector<hall::Entry> best = store_->best("KXEGAHI", 10);
  ASSERT_EQ(best.size(), 3u);
  EXPECT_EQ(best[0].score, 900);
  EXPECT_EQ(best[1].submission, ids[0]);
  EXPECT_EQ(best[2].submission, ids[3]);
  EXPECT_EQ(best[2].rank, 3);
  EXPECT_EQ(store_->status(ids[3])->entries[0].rank, 3);
  EXPECT_EQ(store_->status(ids[2])->entries[0].rank, 1);
  EXPECT_EQ(store_->best("KXEGAHI", 1).size(), 1u);
  EXPECT_EQ(store_->programs(), (std::vector<std::string>{"KXEGAHI", "KXHERC"}));
}

} // namespace
