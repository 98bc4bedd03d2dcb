/*
 * Checks how hall pages and entry JSON show runs and live runs, how a games log becomes entries,
 * how names are cleaned, and how the rate limit paces one address.
 */
#include <gtest/gtest.h>

#include "hall/games.h"
#include "hall/page.h"
#include "hall/rate_limit.h"

namespace {

TEST(Page, NamesAreEscapedInHtmlAndJson) {
  hall::Entry e;
  e.name = "<script>alert('x')</script>&\"";
  e.program = "KXEGAHI";
  e.submission = 7;
  e.rank = 1;
  e.score = 1200;
  e.ticks = 1093; // one minute
  std::string html = hall::hall_page({{"KXEGAHI", {e}}}, true);
  EXPECT_EQ(html.find("<script>"), std::string::npos) << html;
  EXPECT_NE(html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;&quot;"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("href=\"/watch/7\">Watch"), std::string::npos);
  EXPECT_NE(html.find("href=\"/runs/7.txt\" download>Download"), std::string::npos);
  EXPECT_EQ(hall::hall_page({{"KXEGAHI", {e}}}, false).find("Watch"), std::string::npos);
  std::string json = hall::entry_json(e);
  EXPECT_EQ(json.find('<'), std::string::npos) << json;
  EXPECT_NE(json.find("\"length\":\"1:00\""), std::string::npos) << json;
  EXPECT_NE(json.find("\\u003cscript\\u003e"), std::string::npos) << json;
}

// A live run adds a Live now list with its escaped name, its through tick shown as a length and a
// watch link by run id, while an entry with live set is labelled live verified.
TEST(Page, LiveRunsAreListedAndTheirEntriesMarked) {
  hall::LiveRunSummary run;
  run.id = 9;
  run.program = "KXEGAHI";
  run.name = "<b>Ace</b>";
  run.through = 1093;
  hall::Entry e;
  e.program = "KXEGAHI";
  e.submission = 3;
  e.live = true;
  std::string html = hall::hall_page({{"KXEGAHI", {e}}}, true, {run});
  EXPECT_NE(html.find("Live now"), std::string::npos) << html;
  EXPECT_NE(html.find("&lt;b&gt;Ace&lt;/b&gt;"), std::string::npos) << html;
  EXPECT_NE(html.find("<td class=\"n\">1:00</td>"), std::string::npos) << html;
  EXPECT_NE(html.find("href=\"/live/9\">Watch live"), std::string::npos) << html;
  EXPECT_NE(html.find("live verified"), std::string::npos) << html;
  EXPECT_EQ(hall::hall_page({}, false, {run}).find("Watch live"), std::string::npos);
  EXPECT_EQ(hall::hall_page({}, true).find("Live now"), std::string::npos);
  EXPECT_NE(hall::entry_json(e).find("\"live\":true"), std::string::npos);
}

TEST(Games, TheLogsLinesBecomeEntries) {
  std::optional<std::vector<hall::Entry>> games = hall::parse_games_log(
      "{\"program\":\"KXEGAHI\",\"score\":1200,\"missions\":2,\"ticks\":480,\"finished\":true,"
      "\"name\":\"A\\\"ce\\u0007\"}\n"
      "{\"program\":\"KXEGAHI\",\"score\":50,\"missions\":1,\"ticks\":50,\"finished\":false,"
      "\"name\":\"\"}\n");
  ASSERT_TRUE(games);
  ASSERT_EQ(games->size(), 2u);
  EXPECT_EQ((*games)[0].name, "A\"ceu0007");
  EXPECT_EQ((*games)[0].score, 1200);
  EXPECT_TRUE((*games)[0].finished);
  // Games are numbered by their line in the log, so the second line is game 1.
  EXPECT_EQ((*games)[1].game, 1);
  EXPECT_FALSE((*games)[1].finished);
  // One bad line, here a negative score, fails the whole log; an empty log is an empty list.
  EXPECT_FALSE(hall::parse_games_log("{\"program\":\"KXEGAHI\",\"score\":-1}\n"));
  EXPECT_EQ(hall::parse_games_log("")->size(), 0u);
}

TEST(Games, NamesAreCleaned) {
  // Outer spaces are trimmed, each control character becomes a question mark, and names are cut to
  // 25 characters.
  EXPECT_EQ(hall::clean_name("  Ace  "), "Ace");
  EXPECT_EQ(hall::clean_name("tab\there\x1b"), "tab?here?");
  EXPECT_EQ(hall::clean_name(std::string(40, 'x')), std::string(25, 'x'));
  EXPECT_EQ(hall::clean_name("   "), "");
}

TEST(RateLimit, ABurstThenTheRateAndRefusalBeyondASecond) {
  // Three takes at one instant pass, the next two wait 0.5 s and 1.0 s, and the sixth, which would
  // wait longer, is refused; each key has its own count.
  hall::RateLimit limit(2, 3);
  auto t = hall::RateLimit::Clock::now();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(limit.take("a", t).count(), 0);
  EXPECT_NEAR(limit.take("a", t).count(), 0.5, 1e-9); // waits for its token
  EXPECT_NEAR(limit.take("a", t).count(), 1.0, 1e-9);
  EXPECT_LT(limit.take("a", t).count(), 0); // refused
  EXPECT_EQ(limit.take("b", t).count(), 0); // another address
  EXPECT_EQ(limit.take("a", t + std::chrono::seconds(10)).count(), 0);
}

} // namespace
