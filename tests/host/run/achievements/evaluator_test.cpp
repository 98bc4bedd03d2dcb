// The achievements of the list, each unlocked by a short game of state
// reports and missed by a game that falls just short of it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "host/run/achievements/achievements_watch.h"
#include "host/run/achievements/evaluator.h"

namespace {

using host::AchievementEvaluator;
using host::Unlock;
using nlohmann::json;

// A game as the frames of its reports, each "SCREEN key=value...": b
// briefing, p playing, bj and bs the bonus rounds, o game over, g pre-game;
// t tick, m mission, j jets, s score, tl targets left, tr time remaining, a
// player alive, jd and sd enemy jets and saucers shot down. A frame keeps
// what the one before it said.
std::vector<std::pair<json, uint32_t>> frames(const std::vector<std::string> &lines) {
  // The report's screen name for each short screen word; screens.at throws on a word that is not
  // listed, so a misspelt case stops the test instead of sending a report with an empty screen.
  static const std::map<std::string, std::string> screens{
      {"b", "briefing"},       {"p", "playing"},   {"bj", "bonus_jets"},
      {"bs", "bonus_saucers"}, {"o", "game_over"}, {"g", "pre_game"}};
  // The state keys copied into every report under their long names; t, jd and sd are not copied,
  // because t becomes the frame's tick and jd and sd shape the jet and saucer tables instead.
  static const std::map<std::string, std::string> fields{
      {"m", "mission"},         {"j", "jets"},        {"s", "score"}, {"tl", "targets_left"},
      {"tr", "time_remaining"}, {"a", "player_alive"}};
  // The state every game starts from: mission 1, five jets, score 0, three targets left and the
  // player alive. A line overwrites only the keys it names, so "p t=9 m=2" keeps the jets, score
  // and targets of the lines before it.
  std::map<std::string, long> now{{"t", 0},  {"m", 1}, {"j", 5},  {"s", 0}, {"tl", 3},
                                  {"tr", 0}, {"a", 1}, {"jd", 0}, {"sd", 0}};
  std::vector<std::pair<json, uint32_t>> out;
  for (const std::string &line : lines) {
    std::istringstream words(line);
    std::string screen, pair;
    // The first word is the screen and each later word is split at its '='; std::stol throws on a
    // value that is not a number, and a key that is not in the map is stored but never read.
    words >> screen;
    while (words >> pair)
      now[pair.substr(0, pair.find('='))] = std::stol(pair.substr(pair.find('=') + 1));
    json report = {{"screen", screens.at(screen)}};
    for (const auto &[key, field] : fields)
      report[field] = now[key];
    // A bonus round's kind flies once the round has begun (t above 1 here).
    report["enable"] = {{"enemy_jets", screen == "bj" && now["t"] > 1 ? 1 : 0},
                        {"saucers", screen == "bs" && now["t"] > 1 ? 1 : 0}};
    // The jet table always has 60 slots and the saucer table 20. The first jd (or sd) slots read
    // active 0 and the rest 65535, so "jd=20" gives slots 0 to 19 at 0 and slots 20 to 59 at
    // 65535.
    report["enemy_jets"] = json::array();
    for (int i = 0; i < 60; ++i)
      report["enemy_jets"].push_back({{"active", i < now["jd"] ? 0 : 65535}});
    report["saucers"] = json::array();
    for (int i = 0; i < 20; ++i)
      report["saucers"].push_back({{"active", i < now["sd"] ? 0 : 65535}});
    // The frame's tick is t, so ticks in a case must only grow if the game is to read as time
    // passing.
    out.emplace_back(report, uint32_t(now["t"]));
  }
  return out;
}

// Feeds each frame to the evaluator in order and gathers every unlock it returns. The evaluator
// keeps its state between calls, so calling play twice on one evaluator continues the same run.
std::vector<Unlock> play(AchievementEvaluator &evaluator, const std::vector<std::string> &game) {
  std::vector<Unlock> all;
  for (const auto &[report, tick] : frames(game))
    for (const Unlock &u : evaluator.look(report, tick))
      all.push_back(u);
  return all;
}

// Builds a fresh evaluator on each call, so the unlocking game and its near miss never share
// state; the result is true if the id unlocks at any frame.
bool unlocks(const std::string &id, const std::string &program,
             const std::set<std::string> &met_before, const std::vector<std::string> &game) {
  AchievementEvaluator evaluator(program);
  evaluator.set_met_before(id, met_before);
  for (const Unlock &u : play(evaluator, game))
    if (u.id == id)
      return true;
  return false;
}

// One achievement's test: the game that unlocks it, the near miss that must not, the program both
// run on, the programs it was met on before, and optionally another program for the near miss
// alone.
struct Case {
  std::string id;
  std::vector<std::string> unlocked, missed;
  std::string program = "KXEGAHI";
  std::set<std::string> met_before = {};
  std::string missed_program = ""; // when not `program`
};

// Missions 1 to 4 each ended by the next mission number and back to mission 1 at tick 5, with no
// jet lost: one pass through the whole cycle.
const std::vector<std::string> kCycle = {"b t=0 m=1", "p t=1",     "p t=2 m=2",
                                         "p t=3 m=3", "p t=4 m=4", "p t=5 m=1"};

// Returns a copy of a with b appended; a is taken by value so the constant cycles are left
// untouched.
std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each near miss falls short by as little as possible: one point of score, one tick over a time
// limit, one jet lost, or a game over where the next mission should start. For mission-1-fast,
// play starts at tick 100 and mission 2 at 1920 unlocks it while 1921 does not. An empty near miss
// unlocks nothing, since no report reaches the evaluator.
const Case kCases[] = {
    {"mission-1", {"b t=0", "p t=1", "p t=50 m=2"}, {"b t=0", "p t=1", "o t=50"}},
    {"score-2000", {"b t=0", "p t=1 s=2000"}, {"b t=0", "p t=1 s=1999", "o t=2"}},
    {"mission-1-untouched",
     {"b t=0", "p t=1", "p t=9 m=2"},
     {"b t=0", "p t=1", "p t=5 j=4", "b t=6", "p t=7", "p t=9 m=2"}},
    {"bonus-round",
     {"b t=0", "p t=1", "p t=9 m=2", "bj t=10"},
     {"b t=0", "p t=1", "p t=9 m=2", "b t=10"}},
    {"all-adapters",
     {"b t=0", "p t=1", "p t=9 m=2"},
     {"b t=0", "p t=1", "p t=9 m=2"},
     "KXCOLOR",
     {"KXEGAHI", "KXEGALO", "KXHERC"},
     "KXHERC"}, // on a program met before: still three of four
    {"mission-2", {"b t=0 m=2", "p t=1", "p t=9 m=3"}, {"b t=0 m=2", "p t=1", "o t=9"}},
    {"mission-3", {"b t=0 m=3", "p t=1", "p t=9 m=4"}, {"b t=0 m=3", "p t=1 tl=0", "o t=9"}},
    {"mission-4", {"b t=0 m=4", "p t=1", "p t=9 m=1"}, {"b t=0 m=1", "p t=1", "p t=9"}},
    {"second-cycle", with(kCycle, {"p t=6 m=2"}), kCycle},
    {"two-cycles", with(with(kCycle, kCycle), {}), with(kCycle, {"p t=6 m=2", "p t=7 m=3"})},
    {"mission-1-fast", {"b t=0", "p t=100", "p t=1920 m=2"}, {"b t=0", "p t=100", "p t=1921 m=2"}},
    {"mission-2-fast",
     {"b t=0 m=2", "p t=10", "p t=2740 m=3"},
     {"b t=0 m=2", "p t=10", "p t=2741 m=3"}},
    {"mission-3-fast",
     {"b t=0 m=3", "p t=10", "p t=1830 m=4"},
     {"b t=0 m=3", "p t=10", "p t=1831 m=4"}},
    {"mission-4-fast",
     {"b t=0 m=4", "p t=10", "p t=2740 m=1"},
     {"b t=0 m=4", "p t=10", "p t=2741 m=1"}},
    // A jet lost in mission 1 does not count against mission 2.
    {"mission-2-untouched",
     {"b t=0", "p t=1", "p t=2 j=4", "p t=3 m=2", "b t=4", "p t=5", "p t=9 m=3"},
     {"b t=0 m=2", "p t=1", "p t=5 j=4", "b t=6", "p t=7", "p t=9 m=3"}},
    {"mission-3-untouched",
     {"b t=0 m=3", "p t=1", "p t=9 m=4"},
     {"b t=0 m=3", "p t=1", "p t=5 j=4", "p t=9 m=4"}},
    {"mission-4-untouched",
     {"b t=0 m=4", "p t=1", "p t=9 m=1"},
     {"b t=0 m=4", "p t=1", "p t=5 j=4", "p t=9 m=1"}},
    {"two-missions-untouched",
     {"b t=0", "p t=1", "p t=3 m=2", "b t=4", "p t=5", "p t=9 m=3"},
     {"b t=0", "p t=1", "p t=2 j=4", "p t=3 m=2", "b t=4", "p t=5", "p t=9 m=3"}},
    {"cycle-untouched",
     kCycle,
     {"b t=0", "p t=1 j=4", "p t=2 m=2", "p t=3 m=3", "p t=4 m=4", "p t=5 m=1"}},
    {"cycle-fast",
     {"b t=0", "p t=10", "p t=20 m=2", "p t=30 m=3", "p t=40 m=4", "p t=16390 m=1"},
     {"b t=0", "p t=10", "p t=20 m=2", "p t=30 m=3", "p t=40 m=4", "p t=16391 m=1"}},
    {"last-jet", {"b t=0 j=1", "p t=1", "p t=5 tl=0"}, {"b t=0 j=2", "p t=1", "p t=5 tl=0"}},
    {"score-1000", {"b t=0", "p t=1 s=1000"}, {"b t=0", "p t=1 s=999"}},
    {"score-5000", {"b t=0", "p t=1 s=5000"}, {"b t=0", "p t=1 s=4999"}},
    {"score-10000", {"b t=0", "p t=1 s=10000"}, {"b t=0", "p t=1 s=9999"}},
    {"score-25000", {"b t=0", "p t=1 s=25000"}, {"b t=0", "p t=1 s=24999"}},
    {"trigger-happy",
     {"b t=0", "p t=1 s=3000"},
     {"b t=0", "p t=1 s=2999", "p t=2 m=2", "p t=3 s=3000"}},
    {"bonus-jets", {"b t=0", "bj t=1"}, {"b t=0", "bs t=1"}},
    {"bonus-saucers", {"b t=0", "bs t=1"}, {"b t=0", "bj t=1"}},
    // Before the round begins, its table still holds the mission's jets.
    {"bonus-jets-ace",
     {"b t=0", "bj t=1", "bj t=2 jd=20"},
     {"b t=0", "bj t=1 jd=30", "bj t=2 jd=19"}},
    {"bonus-saucers-ace",
     {"b t=0", "bs t=1", "bs t=2 sd=10"},
     {"b t=0", "bs t=1", "bs t=2 sd=9", "b t=3 sd=10"}},
    {"bonus-full-time",
     {"b t=0", "bj t=1 tr=999", "bj t=2 tr=0"},
     {"b t=0", "bj t=1 tr=999", "bj t=2 tr=500 a=0", "b t=3"}},
    {"egahi-mission-2", {"b t=0 m=2", "p t=1", "p t=9 m=3"}, {"b t=0 m=2", "p t=1", "o t=9"}},
    {"egalo-mission-2", {"b t=0 m=2", "p t=1", "p t=9 m=3"}, {}, "KXEGALO"},
    {"herc-mission-2", {"b t=0 m=2", "p t=1", "p t=9 m=3"}, {}, "KXHERC"},
    {"color-mission-2", {"b t=0 m=2", "p t=1", "p t=9 m=3"}, {}, "KXCOLOR"},
    {"all-adapters-cycle", kCycle, kCycle, "KXHERC", {"KXEGAHI", "KXEGALO", "KXCOLOR"}, "KXEGALO"},
};

// For each case: the id is on the list, its game unlocks it and its near miss does not. The near
// miss switches to missed_program when one is set, so all-adapters played on KXHERC, which was
// already met, still stays at three of four.
TEST(Achievements, EachIsUnlockedByItsGameAndMissedByItsNearMiss) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(host::find_achievement(c.id));
    EXPECT_TRUE(unlocks(c.id, c.program, c.met_before, c.unlocked));
    EXPECT_FALSE(unlocks(c.id, c.missed_program.empty() ? c.program : c.missed_program,
                         c.met_before, c.missed));
  }
  // Every achievement of the list is in the table above.
  for (const host::Achievement &a : host::achievement_list())
    EXPECT_TRUE(std::any_of(std::begin(kCases), std::end(kCases), [&](const Case &c) {
      return c.id == a.id;
    })) << a.id;
}

// An achievement bound to one program stays locked when the same game is played on another.
TEST(Achievements, CountOnlyOnTheirProgramsAndOnEveryProgramAcrossRuns) {
  // Mission 2 on KXEGAHI, played on KXHERC.
  EXPECT_FALSE(unlocks("egahi-mission-2", "KXHERC", {}, {"b t=0 m=2", "p t=1", "p t=9 m=3"}));
  // Three of four adapters are not enough; the fourth is met on now.
  AchievementEvaluator evaluator("KXEGALO");
  // met_on joins the programs given here with the one met in this run, so mission 1 on KXEGALO
  // brings the set to three, still one short of the four the achievement needs.
  evaluator.set_met_before("all-adapters", {"KXEGAHI", "KXHERC"});
  play(evaluator, {"b t=0", "p t=1", "p t=9 m=2"});
  EXPECT_EQ(evaluator.met_on("all-adapters"),
            (std::set<std::string>{"KXEGAHI", "KXEGALO", "KXHERC"}));
}

// The five achievements below all name the same four programs in the same order.
TEST(Achievements, TheFiveNamedOnesAreAsDefined) {
  const std::pair<const char *, const char *> named[] = {{"mission-1", "First sortie"},
                                                         {"score-2000", "Two thousand"},
                                                         {"mission-1-untouched", "Not a scratch"},
                                                         {"bonus-round", "Bonus"},
                                                         {"all-adapters", "Four screens"}};
  for (auto [id, title] : named) {
    const host::Achievement *a = host::find_achievement(id);
    ASSERT_TRUE(a) << id;
    EXPECT_EQ(a->title, title);
    EXPECT_EQ(a->programs, (std::vector<std::string>{"KXEGAHI", "KXEGALO", "KXHERC", "KXCOLOR"}));
  }
  // Mission 1 ends when the mission number becomes 2, with a briefing or a
  // bonus round still to come; the score counts in one game only.
  AchievementEvaluator evaluator("KXEGAHI");
  // Traced: score 1500 at tick 1 unlocks score-1000. The game over and the new briefing reset the
  // score to 0, so 1999 at tick 9 does not reach 2000. Mission 2 at tick 12 ends mission 1 with no
  // jet lost, unlocking three achievements at once. Entering the jet bonus round at tick 13 gives
  // two more, and score 2000 at tick 14 gives score-2000. The list is checked in the order look
  // returned it.
  std::vector<Unlock> u =
      play(evaluator, {"b t=0", "p t=1 s=1500", "o t=5", "g t=6", "b t=7 s=0", "p t=8",
                       "p t=9 s=1999", "p t=12 m=2", "bj t=13", "bj t=14 s=2000"});
  std::vector<std::string> ids;
  for (const Unlock &x : u)
    ids.push_back(x.id + "@" + std::to_string(x.tick));
  EXPECT_EQ(ids, (std::vector<std::string>{"score-1000@1", "mission-1@12", "mission-1-untouched@12",
                                           "mission-1-fast@12", "bonus-round@13", "bonus-jets@13",
                                           "score-2000@14"}));
}

// An achievement is reported at most once, whether it was unlocked in an earlier session or
// earlier in this run.
TEST(Achievements, UnlockOncePerRunNotAgainAndSayIfHardcore) {
  AchievementEvaluator evaluator("KXEGAHI");
  evaluator.set_unlocked_before({"score-1000"});
  std::vector<Unlock> first = play(evaluator, {"b t=0", "p t=1 s=2000"});
  ASSERT_EQ(first.size(), 1u); // score-2000; score-1000 was had before
  EXPECT_TRUE(first[0].hardcore);
  // After assist, every later unlock in this run carries hardcore false.
  evaluator.assist();
  // The run goes on into a new game at mission 2 with the score back at 0. At 5000 only score-5000
  // is new, because score-1000 and score-2000 were already had.
  std::vector<Unlock> second = play(evaluator, {"o t=2", "g t=3", "b t=4 s=0 m=2", "p t=5 s=5000"});
  ASSERT_EQ(second.size(), 1u); // score-5000 alone: score-2000 came already
  EXPECT_EQ(second[0].id, "score-5000");
  EXPECT_FALSE(second[0].hardcore);
  // An unlock is written as one JSON object on its own line, keys in the order tick, id, program,
  // hardcore, and parse_unlock_line reads the same line back.
  EXPECT_EQ(host::unlock_line(second[0]),
            "{\"tick\":5,\"id\":\"score-5000\",\"program\":\"KXEGAHI\",\"hardcore\":false}\n");
  std::optional<Unlock> back = host::parse_unlock_line(host::unlock_line(second[0]));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id, "score-5000");
  EXPECT_FALSE(back->hardcore);
}

// A note breaks hardcore when it is loaded, rewound or took-over, or a speed below 100. A bare
// "speed-" with no number, speed-100 and any other word do not.
TEST(Achievements, NotesThatBreakHardcore) {
  for (auto [word, breaks] : {std::pair{"loaded", true},
                              {"rewound", true},
                              {"took-over", true},
                              {"speed-50", true},
                              {"speed-99", true},
                              {"speed-100", false},
                              {"speed-", false},
                              {"calm", false}})
    EXPECT_EQ(host::note_breaks_hardcore(word), breaks) << word;
}

// Each broken list is refused with an error that contains the word for its mistake: an unknown
// test, a value that is not a whole number, an empty programs list, a bad since, or JSON that does
// not parse.
TEST(Achievements, AListWithAMistakeIsRefusedNamingIt) {
  const std::pair<const char *, const char *> bad[] = {
      {R"({"achievements":[{"id":"x","title":"X","description":"","programs":["KXEGAHI"],
          "when":{"score":{"over":5}}}]})",
       "unknown test over"},
      {R"({"achievements":[{"id":"x","title":"X","description":"","programs":["KXEGAHI"],
          "when":{"score":{"at_least":"many"}}}]})",
       "whole number"},
      {R"({"achievements":[{"id":"x","title":"X","description":"","programs":[],
          "when":{}}]})",
       "needs programs"},
      {R"({"achievements":[{"id":"x","title":"X","description":"","programs":["KXEGAHI"],
          "when":{},"since":"ever"}]})",
       "since"},
      {R"({"achievements":[)", "parse"},
  };
  for (auto [text, says] : bad) {
    std::vector<host::Achievement> list;
    std::string error;
    EXPECT_FALSE(host::parse_achievements(text, list, error)) << text;
    EXPECT_NE(error.find(says), std::string::npos) << error;
  }
}

// Fields that no condition reads, like trees, are dropped from the report. A report with no screen
// field, or text that is not JSON, yields no report at all.
TEST(Achievements, TheReportKeepsOnlyWhatConditionsRead) {
  std::optional<json> r =
      host::read_report(R"({"score":5,"mission":1,"screen":"playing","trees":[{"x":1}],"jets":5})",
                        host::fields_read(host::achievement_list()));
  ASSERT_TRUE(r);
  EXPECT_FALSE(r->contains("trees"));
  EXPECT_EQ((*r)["score"], 5);
  EXPECT_FALSE(host::read_report("{}", {"screen"}));
  EXPECT_FALSE(host::read_report("not json", {"screen"}));
}

// The game is asked for a table read only by table conditions as the
// fields its slots keep; a table a value condition reads, whole.
TEST(Achievements, TheGameIsAskedOnlyForTheFieldsOfSlotsRead) {
  // A table named in slots is asked for as "table.field" for each of its fields, while any other
  // key, saucers here, is asked for whole.
  const std::set<std::string> keep{"score", "enemy_jets", "saucers"};
  const host::SlotFields slots{{"enemy_jets", {"active", "x"}}};
  EXPECT_EQ(host::report_keys(keep, slots),
            (std::set<std::string>{"score", "enemy_jets.active", "enemy_jets.x", "saucers"}));
  // With the real list, the enemy jet table is asked for only through its slots' active field and
  // never whole.
  const auto list = host::achievement_list();
  std::set<std::string> asked =
      host::report_keys(host::fields_read(list), host::slot_fields_read(list));
  EXPECT_TRUE(asked.count("enemy_jets.active"));
  EXPECT_FALSE(asked.count("enemy_jets"));
  EXPECT_TRUE(asked.count("screen"));
}

} // namespace
