// The fields of a report found by a walk over its text are those a whole
// parse finds, and what the walk cannot follow is left to the whole parse.
#include <gtest/gtest.h>

#include "host/run/achievements/report_fields.h"

namespace {

using nlohmann::json;

const std::set<std::string> kKeep{"screen", "score", "saucers", "enable"};

// The kept keys of a whole parse, and in `slots`' tables the slots' kept
// fields.
json whole_parse(const std::string &text, const host::SlotFields &slots) {
  json all = json::parse(text);
  json kept = json::object();
  for (const std::string &key : kKeep)
    if (all.contains(key))
      kept[key] = all[key];
  for (const auto &[table, fields] : slots)
    if (kept.contains(table))
      for (json &slot : kept[table]) {
        json pruned = json::object();
        for (const std::string &field : fields)
          if (slot.contains(field))
            pruned[field] = slot[field];
        slot = pruned;
      }
  return kept;
}

TEST(ReportFields, TheWalkKeepsWhatAWholeParseKeeps) {
  const char *reports[] = {
      "{}",
      R"({"score":500,"screen":"playing","jets":5})",
      // Skipped values holding brackets, braces, commas and quotes in strings.
      R"({"trees":[{"x":1,"y":[2,3]},{"x":4}],"screen":"pre_game","name":"a,]}\"{[","score":-7})",
      R"({"enable":{"tanks":1,"saucers":0},"saucers":[],"screen":"bonus_saucers"})",
      R"({"saucers":[{"x":1,"y":[2],"active":0},{"active":65535,"anim":"a,}"},{}],"score":3})",
      " { \"score\" : 1.5e3 ,\n\t\"shots\" : [ ] , \"screen\" : \"playing\" } \n",
      // A key twice: the last one holds, as in a whole parse.
      R"({"score":1,"score":2,"screen":"playing"})",
      R"({"screen":null,"score":true,"x":false})",
      // Numbers and strings the walk makes itself, and those it leaves to
      // the parser: past 64 bits, escapes, beyond ASCII.
      R"({"score":18446744073709551616,"screen":"a b","enable":-0})",
      R"({"score":0,"enable":[0,-12,"x"],"screen":""})",
      R"({"score":-9223372036854775808,"screen":"\u00e9\"","enable":"é"})",
  };
  // Whole tables, and the saucers' slots with two of their fields.
  const host::SlotFields slots[] = {{}, {{"saucers", {"active", "x"}}}};
  for (const host::SlotFields &in_slots : slots)
    for (const char *text : reports) {
      std::optional<json> walked = host::kept_fields(text, kKeep, in_slots);
      ASSERT_TRUE(walked) << text;
      EXPECT_EQ(*walked, whole_parse(text, in_slots)) << text;
    }
}

TEST(ReportFields, WhatTheWalkCannotFollowIsRefused) {
  const char *texts[] = {
      "not json",
      "[1,2]",
      R"({"score":1)",
      R"({"score":1,})",
      R"({"score":[1,2})",
      R"({"sc\u006fre":1})", // a key with an escape
      R"({"score":01})",     // a kept value that does not parse
      R"({"score":1} x)",
      R"({"trees":"open})",
  };
  for (const char *text : texts)
    EXPECT_FALSE(host::kept_fields(text, kKeep)) << text;
  // A table whose slots are to be cut down holds something else than slots.
  const host::SlotFields saucers{{"saucers", {"active"}}};
  for (const char *text :
       {R"({"saucers":[[1,2]]})", R"({"saucers":{"active":1}})", R"({"saucers":[{"active":1},]})"})
    EXPECT_FALSE(host::kept_fields(text, kKeep, saucers)) << text;
}

} // namespace
