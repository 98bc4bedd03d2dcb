// Live runs kept in a database that servers share, with two servers on one
// store held in memory: a run goes on on the second server from what the
// first wrote, and a server whose copy is behind reads the run again rather
// than refuse or lose a batch.
#include <gtest/gtest.h>

#include <map>

#include "hall/live_runs.h"

namespace {

using Clock = hall::LiveRuns::Clock;

class MemoryLiveStore : public hall::LiveStore {
public:
  int64_t live_start(const hall::LiveRecord &run) override {
    int64_t id = static_cast<int64_t>(runs_.size()) + 1;
    runs_[id] = run;
    runs_[id].id = id;
    return id;
  }
  int64_t live_playing_at(const std::string &address) override {
    int64_t count = 0;
    for (const auto &[id, run] : runs_)
      count += !run.ended && run.address == address;
    return count;
  }
  std::optional<hall::LiveRecord> live_record(int64_t id) override {
    auto it = runs_.find(id);
    return it == runs_.end() ? std::nullopt : std::optional(it->second);
  }
  std::vector<std::string> live_lines(int64_t id, int64_t from, int64_t limit) override {
    std::vector<std::string> &all = lines_[id];
    int64_t end = std::min<int64_t>(static_cast<int64_t>(all.size()), from + limit);
    return {all.begin() + from, all.begin() + end};
  }
  bool live_append(const hall::LiveRecord &after, int64_t have_before,
                   const std::vector<std::string> &lines) override {
    hall::LiveRecord &run = runs_.at(after.id);
    if (run.have != have_before || run.ended)
      return false;
    run.last_batch_ms = after.last_batch_ms;
    run.through = after.through;
    run.have = after.have;
    run.live_mark = after.live_mark;
    run.ended = after.ended;
    lines_[after.id].insert(lines_[after.id].end(), lines.begin(), lines.end());
    return true;
  }
  std::vector<int64_t> live_end_quiet(int64_t) override { return {}; }
  void live_entered(int64_t id, int64_t submission) override { runs_[id].submission = submission; }
  void live_forget(int64_t) override {}
  std::vector<hall::LiveRecord> live_list() override { return {}; }

  std::map<int64_t, std::vector<std::string>> lines_;

private:
  std::map<int64_t, hall::LiveRecord> runs_;
};

TEST(SharedLiveRuns, ARunGoesOnOnAnotherServerAndACopyBehindIsReadAgain) {
  MemoryLiveStore store;
  std::vector<std::string> entered;
  auto enter = [&](const hall::EndedLiveRun &run) {
    entered.push_back(run.recording);
    return int64_t{41};
  };
  hall::LiveRuns first({}, enter, &store), second({}, enter, &store);
  Clock::time_point start = Clock::now() - std::chrono::seconds(60);
  hall::LiveRuns::Started s =
      first.start("build b1\nprogram KXEGAHI\n", "KXEGAHI", "10.0.0.1", "", start);
  ASSERT_EQ(s.status, 201);
  EXPECT_EQ(first.batch(s.id, s.token, {0, 10, "5 key p\n"}, Clock::now()).have, 1);
  // The second server reads the run from the store: a wrong token, a gap,
  // a batch sent again, the next one.
  EXPECT_EQ(second.batch(s.id, "x", {1, 12, "11 key p\n"}, Clock::now()).status, 403);
  hall::BatchAnswer gap = second.batch(s.id, s.token, {3, 12, "11 key p\n"}, Clock::now());
  EXPECT_EQ(gap.status, 409);
  EXPECT_EQ(gap.have, 1);
  EXPECT_EQ(second.batch(s.id, s.token, {0, 12, "5 key p\n11 key Space\n"}, Clock::now()).have, 2);
  // The first server's copy has one line: it reads the run again, and
  // takes the batch that goes on from two.
  EXPECT_EQ(first.batch(s.id, s.token, {2, 20, "15 key Enter\n"}, Clock::now()).have, 3);
  // And the second's copy, behind now, takes the end sent again as a whole.
  hall::BatchAnswer end = second.batch(
      s.id, s.token, {0, 30, "5 key p\n11 key Space\n15 key Enter\n30 quit\n"}, Clock::now());
  EXPECT_EQ(end.status, 200);
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.submission, 41);
  EXPECT_EQ(store.lines_[s.id],
            (std::vector<std::string>{"5 key p", "11 key Space", "15 key Enter", "30 quit"}));
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_EQ(entered[0],
            "build b1\nprogram KXEGAHI\n5 key p\n11 key Space\n15 key Enter\n30 quit\n");
  // A watcher on either server reads the store.
  std::string json;
  bool ready = false;
  ASSERT_EQ(first.lines_json(s.id, 3, json, ready), 200);
  EXPECT_TRUE(ready);
  EXPECT_NE(json.find("\"lines\":[\"30 quit\"],\"next\":4,\"through\":30,\"ended\":true"),
            std::string::npos)
      << json;
}

} // namespace
