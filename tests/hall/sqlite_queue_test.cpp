#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "hall/recording_check.h"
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
  int64_t enqueue(const std::string &hash, const std::string &recording,
                  const std::string &given_name, int64_t now, int64_t ticks = 100,
                  const std::string &address = "10.0.0.1") {
    return store_->enqueue({hash, recording, given_name, "KXEGAHI", address, ticks},
                           hall::kMaxQueuedTicks, now);
  }
  std::string dir_;
  std::unique_ptr<hall::Store> store_;
};

TEST_F(SqliteQueue, TheSameRecordingIsOneSubmission) {
  int64_t a = enqueue("h1", "rec one", "", 100);
  EXPECT_EQ(enqueue("h1", "rec one", "other", 200), a);
  EXPECT_NE(enqueue("h2", "rec two", "", 300), a);
  EXPECT_EQ(store_->recording(a), "rec one");
  EXPECT_EQ(store_->status(a)->state, "queued");
  EXPECT_FALSE(store_->status(999));
}

TEST_F(SqliteQueue, AClaimIsOnesUntilItsLeaseRunsOut) {
  int64_t id = enqueue("h1", "rec", "given", 100);
  std::optional<hall::Submission> job = store_->claim("w1", 1000, 60);
  ASSERT_TRUE(job);
  EXPECT_EQ(job->id, id);
  EXPECT_EQ(job->given_name, "given");
  EXPECT_FALSE(store_->claim("w2", 1030, 60)); // still w1's
  // w1 dies; after its lease w2 takes the job, and w1's late answer is not taken.
  job = store_->claim("w2", 1061, 60);
  ASSERT_TRUE(job);
  EXPECT_FALSE(store_->complete(id, "w1", {game("KXEGAHI", 5)}, 0, 1070));
  EXPECT_FALSE(store_->reject(id, "w1", 422, "late"));
  EXPECT_TRUE(store_->complete(id, "w2", {game("KXEGAHI", 700), game("KXEGAHI", 30, 1)}, 0, 1080));
  EXPECT_FALSE(store_->complete(id, "w2", {game("KXEGAHI", 700)}, 0, 1090)); // once only
  std::optional<hall::SubmissionStatus> s = store_->status(id);
  EXPECT_EQ(s->state, "verified");
  ASSERT_EQ(s->entries.size(), 2u);
  EXPECT_FALSE(store_->claim("w3", 5000, 60)); // nothing left
}

TEST_F(SqliteQueue, RejectedSubmissionsKeepTheirReason) {
  int64_t id = enqueue("h1", "rec", "", 100);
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
    ids.push_back(enqueue("h" + std::to_string(i), "rec", "", 1));
    ASSERT_TRUE(store_->claim("w", 10, 60));
    ASSERT_TRUE(store_->complete(ids.back(), "w", {game(runs[i].first, runs[i].second)}, 0, 10));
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

namespace {

// The work one address has queued is bounded in ticks of game time; the
// same recording again is the same submission, never refused.
// A live run's games entered as they end: its submission playing (never
// claimed) shows them at once; a write of fewer games (another server's
// replay behind) or after its end changes nothing; its verification writes
// the final entries over them, and a rejection takes them away.
TEST_F(SqliteQueue, ALiveRunsGamesAreEnteredWhileItIsPlayed) {
  hall::NewSubmission run{"live h", "rec so far", "Ace", "KXEGAHI", "10.0.0.1", 50};
  int64_t id = store_->enter_playing(run, {game("KXEGAHI", 300)}, 0, 100);
  EXPECT_EQ(store_->status(id)->state, "playing");
  EXPECT_FALSE(store_->claim("w", 1000, 60));
  ASSERT_EQ(store_->best("KXEGAHI", 10).size(), 1u);
  int64_t first_entry = store_->best("KXEGAHI", 10)[0].id;
  std::vector<hall::Entry> two{game("KXEGAHI", 300, 0), game("KXEGAHI", 500, 1)};
  EXPECT_EQ(store_->enter_playing(run, two, 0, 110), id);
  EXPECT_EQ(store_->enter_playing(run, {game("KXEGAHI", 999)}, 0, 120), id);
  std::vector<hall::Entry> shown = store_->status(id)->entries;
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].id, first_entry);
  EXPECT_EQ(shown[1].score, 500);

  run.recording = "rec whole";
  EXPECT_EQ(store_->enqueue(run, 0, 130), id); // the run's end: never refused
  EXPECT_EQ(store_->status(id)->state, "queued");
  EXPECT_EQ(store_->recording(id), "rec whole");
  store_->enter_playing(run, {game("KXEGAHI", 1), game("KXEGAHI", 2, 1), game("KXEGAHI", 3, 2)}, 0,
                        140);
  EXPECT_EQ(store_->status(id)->entries.size(), 2u);
  ASSERT_TRUE(store_->claim("w", 1000, 60));
  std::vector<hall::Entry> final{game("KXEGAHI", 300, 0), game("KXEGAHI", 500, 1),
                                 game("KXEGAHI", 40, 2)};
  final[2].finished = false;
  ASSERT_TRUE(store_->complete(id, "w", final, 0, 150));
  shown = store_->status(id)->entries;
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].id, first_entry);
  EXPECT_FALSE(shown[2].finished);

  hall::NewSubmission refused{"live r", "rec", "", "KXEGAHI", "10.0.0.1", 50};
  int64_t other = store_->enter_playing(refused, {game("KXHERC", 700)}, 0, 100);
  store_->enqueue(refused, 0, 110);
  ASSERT_EQ(store_->claim("w", 1000, 60)->id, other);
  store_->reject(other, "w", 422, "the replay ran over its time or memory");
  EXPECT_TRUE(store_->best("KXHERC", 10).empty());
}

TEST_F(SqliteQueue, AnAddressQueuesAtMostItsTicks) {
  const int64_t most = hall::kMaxQueuedTicks;
  int64_t whole = enqueue("h1", "long", "", 1, most, "A");
  ASSERT_NE(whole, 0);
  struct Case {
    const char *what, *hash, *address;
    int64_t ticks;
    bool taken;
  } cases[] = {
      {"one tick more from A", "h2", "A", 1, false},
      {"the same recording from A", "h1", "A", most, true},
      {"another address", "h3", "B", most, true},
      {"B over its bound", "h4", "B", 1, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(enqueue(c.hash, "rec", "", 2, c.ticks, c.address) != 0, c.taken) << c.what;
  EXPECT_EQ(enqueue("h1", "long", "", 3, most, "A"), whole);
  // Once verified, A's work is done: it may send more.
  ASSERT_TRUE(store_->claim("w", 10, 60));
  ASSERT_TRUE(store_->complete(whole, "w", {game("KXEGAHI", 1)}, 0, 10));
  EXPECT_NE(enqueue("h2", "rec", "", 4, 1, "A"), 0);
}

// A fault of the hall's gives the claim back: the submission is verified
// again from `retry_at`, and never answered with the hall's error. One
// rejected with status 500 before this (stored so by older halls) is queued
// again when sent again; one rejected for its own fault is not.
TEST_F(SqliteQueue, AFaultOfTheHallsLeavesTheSubmissionQueued) {
  int64_t id = enqueue("h1", "rec", "", 100);
  ASSERT_TRUE(store_->claim("w", 100, 60));
  EXPECT_FALSE(store_->release(id, "other", 130));
  EXPECT_TRUE(store_->release(id, "w", 130));
  EXPECT_EQ(store_->status(id)->state, "queued");
  EXPECT_FALSE(store_->claim("w", 129, 60));
  ASSERT_TRUE(store_->claim("w", 130, 60));
  ASSERT_TRUE(store_->complete(id, "w", {}, 0, 140));

  for (int status : {422, 500}) {
    std::string hash = "h" + std::to_string(status);
    int64_t rejected = enqueue(hash, "rec", "", 200);
    ASSERT_TRUE(store_->claim("w", 200, 60));
    ASSERT_TRUE(store_->reject(rejected, "w", status, "no"));
    EXPECT_EQ(enqueue(hash, "rec", "", 300), rejected);
    EXPECT_EQ(store_->status(rejected)->state, status == 500 ? "queued" : "rejected") << status;
  }
}

// Watch starts the program the recording check read, kept with the
// submission; a database made before the column has it added, empty.
TEST_F(SqliteQueue, TheFirstProgramIsKept) {
  int64_t id = store_->enqueue({"h1", "rec", "", "KXHERC", "A", 10}, hall::kMaxQueuedTicks, 1);
  EXPECT_EQ(store_->first_program(id), "KXHERC");
  EXPECT_FALSE(store_->first_program(id + 1));

  store_.reset();
  std::string path = dir_ + "/old.db";
  sqlite3 *db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE submissions (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                         "hash TEXT UNIQUE NOT NULL, recording TEXT NOT NULL, "
                         "given_name TEXT NOT NULL, state TEXT NOT NULL DEFAULT 'queued', "
                         "worker TEXT NOT NULL DEFAULT '', lease_until INTEGER NOT NULL "
                         "DEFAULT 0, attempts INTEGER NOT NULL DEFAULT 0, verifications "
                         "INTEGER NOT NULL DEFAULT 0, error_status INTEGER NOT NULL DEFAULT 0, "
                         "error TEXT NOT NULL DEFAULT '', submitted INTEGER NOT NULL);"
                         "INSERT INTO submissions (hash, recording, given_name, submitted) "
                         "VALUES ('old', 'rec', '', 1);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  store_ = hall::open_store("sqlite:" + path);
  EXPECT_EQ(store_->first_program(1), "");
  EXPECT_EQ(store_->status(1)->state, "queued");
  EXPECT_NE(enqueue("new", "rec", "", 2), 0);
}

// Another process holds the database's write lock: a write of this store
// waits for it, and reads go on meanwhile.
TEST_F(SqliteQueue, ReadsGoOnWhileAnotherProcessHoldsTheWriteLock) {
  int64_t id = enqueue("h1", "rec", "", 100);
  sqlite3 *other = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ + "/hall.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::atomic<bool> written = false;
  std::thread writer([&] {
    try {
      enqueue("h2", "rec", "", 100);
      written = true;
    } catch (const std::exception &e) {
      ADD_FAILURE() << e.what();
    }
  });
  // Let the write start waiting for the lock (with the store's own lock, if
  // it took one).
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(store_->status(id)->state, "queued");
  EXPECT_EQ(store_->recording(id), "rec");
  EXPECT_TRUE(store_->best("KXEGAHI", 10).empty());
  EXPECT_FALSE(written) << "the write did not wait for the other's lock";
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  writer.join();
  EXPECT_TRUE(written);
  sqlite3_close(other);
}

} // namespace
