// A live run's lines as the hall takes them, and the small client's reading of
// the hall's address and answers.
#include "host/native/live/live_lines.h"

#include <gtest/gtest.h>

#include "host/native/live/hall_client.h"

namespace host {
namespace {

// A run as the recorder writes it, each line with the interrupts served
// when it was written.
LiveLines run_of(const std::vector<std::pair<std::string, uint32_t>> &lines, uint32_t reached) {
  // Each line is stamped with the interrupt count given to reached() just before it is added, so
  // reached(at) must come before add(line); the last reached() sets the interrupt still being
  // served when batches are taken.
  LiveLines live;
  for (const auto &[line, at] : lines) {
    live.reached(at);
    live.add(line);
  }
  live.reached(reached);
  return live;
}

// The opening ends at the first line that starts with an interrupt number ("23+54925.401 ...");
// every counted line from there on belongs to the batches, including the comment and program lines
// that follow it.
TEST(LiveLines, TheOpeningIsWhatComesBeforeTheFirstTimedLineAndBatchesCountEveryLineAfterIt) {
  LiveLines live = run_of({{"# recorded by KXSTART", 0},
                           {"build b", 0},
                           {"program KXSTART", 0},
                           {"23+54925.401 key 0x1C0D", 23},
                           {"# KXCOLOR continues the run", 23},
                           {"program KXCOLOR", 23},
                           {"", 23},
                           {"28 key 0x1C0D", 28}},
                          40);
  EXPECT_EQ(live.opening(), "# recorded by KXSTART\nbuild b\nprogram KXSTART\n");
  EXPECT_EQ(live.opening_lines(), 3u);
  // Five lines come after the opening, but the blank one is not counted, leaving four.
  EXPECT_EQ(live.count(), 4u); // the blank line is none
  LiveLines::Batch all = live.batch_from(0);
  EXPECT_EQ(all.seq, 0u);
  EXPECT_EQ(all.count, 4u);
  // Every line in a body ends with its own newline, the last one too.
  EXPECT_EQ(all.body, "23+54925.401 key 0x1C0D\n# KXCOLOR continues the run\nprogram KXCOLOR\n"
                      "28 key 0x1C0D\n");
  // Interrupt 40 is being served: its keys may yet come.
  EXPECT_EQ(all.through, 39u);
  // Starting from 2 skips the first two counted lines, and seq echoes that starting point.
  LiveLines::Batch rest = live.batch_from(2);
  EXPECT_EQ(rest.seq, 2u);
  EXPECT_EQ(rest.body, "program KXCOLOR\n28 key 0x1C0D\n");
  // The hall cannot have more than there is: a batch from the end.
  LiveLines::Batch none = live.batch_from(9);
  // Asking from 9 when only 4 lines exist gives seq 4, the end, rather than 9.
  EXPECT_EQ(none.seq, 4u);
  EXPECT_EQ(none.count, 0u);
  EXPECT_EQ(none.body, "");
}

TEST(LiveLines, ALineOfTheInterruptBeingServedWaitsAndTheQuitEndsTheRun) {
  LiveLines live = run_of({{"build b", 0}, {"program KXEGAHI", 0}}, 2);
  // Closing the opening by hand lets the untimed "file ..." line go to the batches instead of the
  // opening.
  live.close_opening();
  live.add("file KESTRAX.SCR none");
  live.reached(30);
  live.add("30+100 key 0x3920");
  live.add("# after it");
  // Interrupt 30 is being served, so "30+100 key" is held back, and "# after it", which comes
  // after it, is held too; only the file line is sent, with through at 29.
  LiveLines::Batch held = live.batch_from(0);
  EXPECT_EQ(live.opening(), "build b\nprogram KXEGAHI\n");
  EXPECT_EQ(held.body, "file KESTRAX.SCR none\n");
  EXPECT_EQ(held.through, 29u);
  live.reached(31);
  // Once interrupt 31 is reached both held lines go out; starting from 1 skips the file line.
  EXPECT_EQ(live.batch_from(1).body, "30+100 key 0x3920\n# after it\n");
  live.add("31+0.001 quit");
  EXPECT_TRUE(live.ended());
  // After the quit the run has ended, so the batch goes through interrupt 31 itself (not 30), and
  // the quit line, stamped 31, is sent.
  LiveLines::Batch last = live.batch_from(3);
  EXPECT_EQ(last.body, "31+0.001 quit\n");
  EXPECT_EQ(last.through, 31u);
}

TEST(HallClient, ReadsTheHallsAddressAndTheMembersOfItsAnswers) {
  struct Case {
    const char *url;
    bool good;
    const char *host, *port, *prefix;
  };
  // Only http is read; the port defaults to "80" and a trailing slash is dropped from the prefix
  // ("/kestrax/" gives "/kestrax"); an empty host, a user part, a non-digit port or a query is
  // refused.
  for (const Case &c : std::initializer_list<Case>{
           {"http://127.0.0.1:8080", true, "127.0.0.1", "8080", ""},
           {"http://hall.example/kestrax/", true, "hall.example", "80", "/kestrax"},
           {"https://hall.example", false, "", "", ""},
           {"http://:80", false, "", "", ""},
           {"http://user@hall.example", false, "", "", ""},
           {"http://hall.example:8x", false, "", "", ""},
           {"http://hall.example/a?b", false, "", "", ""},
       }) {
    std::optional<HallAddress> hall = parse_hall_url(c.url);
    ASSERT_EQ(hall.has_value(), c.good) << c.url;
    if (hall) {
      EXPECT_EQ(hall->host, c.host);
      EXPECT_EQ(hall->port, c.port);
      EXPECT_EQ(hall->prefix, c.prefix);
    }
  }
  // The spaces around "have" : 7 must not stop it from being read; the escaped quotes in "error"
  // must.
  std::string answer =
      R"({"id": 12, "token":"a1b2", "watch":"/live/12", "have" : 7, "error":"a \"quoted\" one"})";
  EXPECT_EQ(json_number_member(answer, "id"), 12);
  EXPECT_EQ(json_number_member(answer, "have"), 7);
  EXPECT_EQ(json_string_member(answer, "token"), "a1b2");
  EXPECT_EQ(json_string_member(answer, "watch"), "/live/12");
  // A string holding escaped quotes gives no value rather than a cut one.
  EXPECT_EQ(json_string_member(answer, "error"), std::nullopt);
  // A member whose value is a string is not read as a number.
  EXPECT_EQ(json_number_member(answer, "token"), std::nullopt);
  EXPECT_EQ(json_number_member(answer, "missing"), std::nullopt);
}

} // namespace
} // namespace host
