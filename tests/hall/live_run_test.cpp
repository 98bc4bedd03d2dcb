// A live run's batches and its live mark, without a server: what is taken
// once, what is refused and kept out, and when the mark is lost.
#include <gtest/gtest.h>

#include <regex>

#include "hall/live_run.h"
#include "hall/live_runs.h"
#include "hall/live_stream.h"
#include "hall/live_token.h"
#include "hall/recording_check.h"

namespace {

using Clock = hall::LiveRun::Clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The opening every run in these tests starts with; recording() gives it back with the taken lines
// after it.
const std::string kOpening = "build b1\nprogram KXEGAHI\nfile KESTRAX.SCR none\n";

// Game time in ticks reached after `s` seconds of play.
int64_t ticks_in(double s) {
  // The cast truncates toward zero, so any fraction of a tick is dropped.
  return static_cast<int64_t>(s * hall::kTicksPerSecond);
}

TEST(LiveRun, BatchesSentAgainOrAfterAGapLoseAndDoubleNothing) {
  // Starting 60 seconds back keeps every batch here behind the clock, so the live mark is kept.
  Clock::time_point start = Clock::now() - seconds(60);
  hall::LiveRun run(kOpening, "KXEGAHI", start);
  // A batch is the count of lines already held, the tick reached and the new text; have counts the
  // script lines kept, 2 here.
  EXPECT_EQ(run.take({0, 10, "5 key p\n8 key Space\n"}, Clock::now()).have, 2);
  // The same batch again (its answer was lost), then one overlapping it.
  EXPECT_EQ(run.take({0, 10, "5 key p\n8 key Space\n"}, Clock::now()).have, 2);
  EXPECT_EQ(run.take({1, 14, "8 key Space\r\n\n11 key Enter\n"}, Clock::now()).have, 3);
  // A gap: refused with the count to go on from, nothing kept.
  hall::BatchAnswer gap = run.take({5, 20, "20 key Esc\n"}, Clock::now());
  EXPECT_EQ(gap.status, 409);
  EXPECT_EQ(gap.have, 3);
  // The comment counts as a line, so the comment and quit bring have to 5, and quit ends the run.
  EXPECT_EQ(run.take({3, 20, "# a comment\n20 quit\n"}, Clock::now()).have, 5);
  EXPECT_TRUE(run.ended());
  EXPECT_EQ(run.recording(),
            kOpening + "5 key p\n8 key Space\n11 key Enter\n# a comment\n20 quit\n");
  // Once ended: its own last batch again is fine, anything new is not.
  EXPECT_EQ(run.take({3, 20, "# a comment\n20 quit\n"}, Clock::now()).status, 200);
  // 410 refuses new lines once the run has ended; the mark survives because no batch came ahead of
  // the clock.
  EXPECT_EQ(run.take({5, 30, "25 key p\n"}, Clock::now()).status, 410);
  EXPECT_TRUE(run.live_mark());
}

TEST(LiveRun, RefusedBatchesKeepNothing) {
  struct Case {
    const char *what;
    hall::LiveBatch batch;
    int status;
  } cases[] = {
      {"a line the script reader refuses", {1, 50, "12 jump high\n"}, 422},
      {"ticks going back", {1, 50, "3 key p\n"}, 422},
      // After the last line, but at a tick the first batch was through:
      // the replay in step has played it already.
      {"a tick the run was through", {1, 50, "10 key q\n"}, 422},
      {"a line after the tick it is through", {1, 50, "60 key p\n"}, 422},
      {"a saved state", {1, 50, "12 saved KXEGAHI\n"}, 422},
      {"not plain ASCII", {1, 50, "12 type \xc3\xa9\n"}, 422},
      {"a control character", {1, 50, "12 type a\x1b b\n"}, 422},
      {"past four hours", {1, hall::kMaxTicks + 1, ""}, 413},
      {"past the size of an upload", {1, 50, "12 type 0123456789012345678901234567890\n"}, 413},
  };
  for (const Case &c : cases) {
    hall::LiveRun run(kOpening, "KXEGAHI", Clock::now() - seconds(60));
    // The limit is the opening plus 40 bytes: the 8 bytes of 5 key p plus the last case's 40-byte
    // line make 48.
    run.set_max_bytes(kOpening.size() + 40);
    // Each case starts from a fresh run holding one line through tick 10, and after the refusal it
    // must still hold exactly that.
    ASSERT_EQ(run.take({0, 10, "5 key p\n"}, Clock::now()).status, 200);
    EXPECT_EQ(run.take(c.batch, Clock::now()).status, c.status) << c.what;
    EXPECT_EQ(run.have(), 1) << c.what;
    EXPECT_EQ(run.through(), 10) << c.what;
  }
}

TEST(LiveRun, TheMarkIsLostToABatchAheadOfTheClockOrANote) {
  // A batch through T may come from start + T ticks - 2 s on.
  EXPECT_FALSE(hall::ahead_of_clock(ticks_in(10), seconds(8) + milliseconds(100)));
  // Ten seconds of ticks arriving at 8.1 s is within the 2-second allowance; arriving at 7.9 s is
  // ahead.
  EXPECT_TRUE(hall::ahead_of_clock(ticks_in(10), seconds(7) + milliseconds(900)));
  // One second of ticks at time zero is still within the allowance.
  EXPECT_FALSE(hall::ahead_of_clock(ticks_in(1), seconds(0)));

  Clock::time_point start = Clock::now();
  hall::LiveRun on_time(kOpening, "KXEGAHI", start);
  on_time.take({0, ticks_in(5), "5 key p\n"}, start + seconds(5));
  on_time.take({1, ticks_in(30), ""}, start + seconds(60)); // late: a pause
  EXPECT_TRUE(on_time.live_mark());

  hall::LiveRun early(kOpening, "KXEGAHI", start);
  // Five seconds of ticks sent at 2 s is 3 s early, past the allowance.
  early.take({0, ticks_in(5), "5 key p\n"}, start + seconds(2));
  EXPECT_FALSE(early.live_mark());

  hall::LiveRun noted(kOpening, "KXEGAHI", start);
  // A note line costs the mark but is still kept, so have is 2.
  noted.take({0, ticks_in(5), "5 key p\n50 note rewound\n"}, start + seconds(5));
  EXPECT_FALSE(noted.live_mark());
  EXPECT_EQ(noted.have(), 2);
}

TEST(LiveToken, IsRandomAndKeptAsAHash) {
  std::string a = hall::make_live_token(), b = hall::make_live_token();
  // Two calls must give different 64-character tokens; the stored hash must not contain the token,
  // and only the token itself matches it.
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  std::string hash = hall::live_token_hash(a);
  EXPECT_EQ(hash.find(a), std::string::npos);
  EXPECT_TRUE(hall::live_token_matches(a, hash));
  EXPECT_FALSE(hall::live_token_matches(b, hash));
  EXPECT_FALSE(hall::live_token_matches("", hash));
}

class LiveRunsTest : public ::testing::Test {
protected:
  hall::LiveConfig config() {
    hall::LiveConfig c;
    // The limits are small enough for the tests to reach: two runs per address, four on the
    // server.
    c.runs_per_address = 2;
    c.runs_per_server = 4;
    return c;
  }
  std::vector<hall::EndedLiveRun> entered_;
  // Each run the registry enters is pushed onto entered_, and the callback returns its 1-based
  // position as the id it was entered under.
  hall::LiveRuns runs_{config(), [this](const hall::EndedLiveRun &run) {
                         entered_.push_back(run);
                         return static_cast<int64_t>(entered_.size());
                       }};
};

TEST_F(LiveRunsTest, AWatcherIsWokenByTheBatchThatBringsItsLines) {
  Clock::time_point start = Clock::now();
  // The empty name starts an unnamed run; 201 means it started, with an id and a token for its
  // batches.
  hall::LiveRuns::Started s = runs_.start(kOpening, "KXEGAHI", "10.0.0.1", "", start);
  ASSERT_EQ(s.status, 201);
  int woken = 0;
  runs_.wait(s.id, 0, [&] { ++woken; });
  EXPECT_EQ(woken, 0);
  // A wrong token gets 403 and neither keeps the batch nor wakes the watcher.
  EXPECT_EQ(runs_.batch(s.id, "not it", {0, 5, "5 key p\n"}, start).status, 403);
  EXPECT_EQ(woken, 0);
  EXPECT_EQ(runs_.batch(s.id, s.token, {0, 5, "5 key p\n"}, start + seconds(1)).status, 200);
  EXPECT_EQ(woken, 1);
  // Lines already there: at once.
  runs_.wait(s.id, 0, [&] { ++woken; });
  EXPECT_EQ(woken, 2);
  std::string json;
  bool ready = false;
  ASSERT_EQ(runs_.lines_json(s.id, 0, json, ready), 200);
  EXPECT_TRUE(ready);
  EXPECT_NE(json.find("\"lines\":[\"5 key p\"],\"next\":1,\"through\":5,\"ended\":false"),
            std::string::npos)
      << json;
  EXPECT_EQ(runs_.lines_json(s.id, 2, json, ready), 409);
}

TEST_F(LiveRunsTest, AWatcherGivingItsTickIsWokenByABatchThatOnlyMovesTheGameOn) {
  Clock::time_point start = Clock::now();
  hall::LiveRuns::Started s = runs_.start(kOpening, "KXEGAHI", "10.0.0.1", "", start);
  EXPECT_EQ(runs_.batch(s.id, s.token, {0, 5, "5 key p\n"}, start).status, 200);
  int with_tick = 0, without = 0;
  // The trailing 5 is the tick this watcher already has, so a batch reaching a later tick wakes it
  // even with no new lines.
  runs_.wait(
      s.id, 1, [&] { ++with_tick; }, 5);
  runs_.wait(s.id, 1, [&] { ++without; });
  // The same tick again is no news.
  EXPECT_EQ(runs_.batch(s.id, s.token, {1, 5, ""}, start + seconds(1)).status, 200);
  EXPECT_EQ(with_tick + without, 0);
  // Tick 23 passes 5, so it wakes only the watcher that gave a tick.
  EXPECT_EQ(runs_.batch(s.id, s.token, {1, 23, ""}, start + seconds(2)).status, 200);
  EXPECT_EQ(with_tick, 1);
  EXPECT_EQ(without, 0); // without a tick, only lines or the end wake it
  std::string json;
  bool ready = false;
  // With a tick given, ready says whether the game has gone past it: true for 5, false for 23.
  ASSERT_EQ(runs_.lines_json(s.id, 1, json, ready, 5), 200);
  EXPECT_TRUE(ready);
  EXPECT_NE(json.find("\"lines\":[],\"next\":1,\"through\":23,"), std::string::npos) << json;
  ASSERT_EQ(runs_.lines_json(s.id, 1, json, ready, 23), 200);
  EXPECT_FALSE(ready);
  // A tick the game already passed: at once.
  runs_.wait(
      s.id, 1, [&] { ++with_tick; }, 5);
  EXPECT_EQ(with_tick, 2);
  // quit ends the run, and the end wakes the watcher that gave no tick.
  EXPECT_EQ(runs_.batch(s.id, s.token, {1, 30, "30 quit\n"}, start + seconds(3)).status, 200);
  EXPECT_EQ(without, 1);
}

TEST_F(LiveRunsTest, AWatchersAnswerIsBoundedInBytesAndTheRestComesNext) {
  Clock::time_point start = Clock::now() - seconds(60);
  hall::LiveRuns::Started s = runs_.start(kOpening, "KXEGAHI", "10.0.0.1", "", start);
  // 40 lines of 4 KB: 160 KB, more than one answer holds.
  std::string body;
  // Every quote character is escaped in JSON, so a line's size in the answer roughly doubles; the
  // size bound below allows for that.
  for (int tick = 1; tick <= 40; ++tick)
    body += std::to_string(tick) + " type " + std::string(4000, '"') + "\n";
  ASSERT_EQ(runs_.batch(s.id, s.token, {0, 40, body}, Clock::now()).status, 200);
  int64_t from = 0;
  int answers = 0;
  // The cap of 40 answers stops the loop if next ever fails to move on.
  while (from < 40 && answers < 40) {
    std::string json;
    bool ready = false;
    ASSERT_EQ(runs_.lines_json(s.id, from, json, ready), 200);
    EXPECT_LT(json.size(), 2 * config().max_answer_bytes + 2 * kOpening.size() + 1024);
    std::smatch next;
    ASSERT_TRUE(std::regex_search(json, next, std::regex(R"("next":([0-9]+))")));
    ASSERT_GT(std::stoll(next[1]), from);
    from = std::stoll(next[1]);
    ++answers;
  }
  EXPECT_EQ(from, 40);
  // At least three answers shows the 160 KB was split across answers.
  EXPECT_GE(answers, 3);
}

TEST_F(LiveRunsTest, AQuietRunIsEndedAndEnteredAsFarAsItCame) {
  Clock::time_point start = Clock::now();
  hall::LiveRuns::Started a = runs_.start(kOpening, "KXEGAHI", "10.0.0.1", "Ace", start);
  hall::LiveRuns::Started b = runs_.start(kOpening, "KXEGAHI", "10.0.0.1", "", start);
  EXPECT_EQ(runs_.start(kOpening, "KXEGAHI", "10.0.0.1", "", start).status, 429);
  EXPECT_EQ(runs_.start(kOpening, "KXEGAHI", "10.0.0.2", "", start + seconds(30)).status, 201);
  // Run a sends at 1 s and then nothing more; b's batch at 50 s keeps it active.
  runs_.batch(a.id, a.token, {0, 5, "5 key p\n"}, start + seconds(1));
  runs_.batch(b.id, b.token, {0, 5, "5 key p\n"}, start + seconds(50));
  int woken = 0;
  runs_.wait(a.id, 1, [&] { ++woken; });
  // At 62 s only run a is ended; it is entered with its lines, its given name and its mark, and
  // its waiting watcher is woken.
  runs_.sweep(start + seconds(62));
  ASSERT_EQ(entered_.size(), 1u);
  EXPECT_EQ(entered_[0].recording, kOpening + "5 key p\n");
  EXPECT_EQ(entered_[0].given_name, "Ace");
  EXPECT_TRUE(entered_[0].live_mark);
  EXPECT_EQ(woken, 1);
  EXPECT_EQ(runs_.list().size(), 2u); // b and the other address's
  // Its address may start another now.
  EXPECT_EQ(runs_.start(kOpening, "KXEGAHI", "10.0.0.1", "", start).status, 201);
  // Four runs in play: the server takes no fifth, from any address.
  EXPECT_EQ(runs_.start(kOpening, "KXEGAHI", "10.0.0.3", "", start).status, 201);
  EXPECT_EQ(runs_.start(kOpening, "KXEGAHI", "10.0.0.4", "", start).status, 429);
}

TEST_F(LiveRunsTest, BatchesAreBoundedInSizeAndInCountASecond) {
  Clock::time_point start = Clock::now() - seconds(600);
  hall::LiveRuns::Started s = runs_.start(kOpening, "KXEGAHI", "10.0.0.1", "", start);
  std::string huge;
  while (huge.size() <= config().max_batch)
    huge += "# padding padding padding padding padding padding padding\n";
  Clock::time_point now = Clock::now();
  // The padded batch is over max_batch and is refused with 413.
  EXPECT_EQ(runs_.batch(s.id, s.token, {0, 5, huge}, now).status, 413);
  int refused = 0;
  for (int i = 0; i < 40; ++i)
    refused += runs_.batch(s.id, s.token, {0, 5, ""}, now).status == 429;
  EXPECT_EQ(refused, 40 - 20); // the burst of 20; the large batch took none
}

TEST(CutRecording, OpeningThenLinesWithTheirTicks) {
  hall::StreamedRecording cut =
      hall::cut_recording("# by KXSTART\nbuild b1\nprogram KXSTART\n\n5 key p\nprogram KXEGAHI\n"
                          "file A none\n9+120.5 key Space\n12 quit\n");
  // Lines before the first ticked line form the opening, and the blank line after it is dropped.
  EXPECT_EQ(cut.opening, "# by KXSTART\nbuild b1\nprogram KXSTART\n");
  ASSERT_EQ(cut.lines.size(), 5u);
  EXPECT_EQ(cut.lines[1].text, "program KXEGAHI");
  // An untimed line takes the tick of the line before it, 5 here.
  EXPECT_EQ(cut.lines[2].tick, 5);
  // Only the part before the + is the tick, so 9+120.5 gives 9.
  EXPECT_EQ(cut.lines[3].tick, 9);
  EXPECT_EQ(cut.lines[4].tick, 12);
}

} // namespace
