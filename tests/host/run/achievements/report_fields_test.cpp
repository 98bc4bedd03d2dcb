// The fields of a report found by a walk over its text are those a whole
// parse finds, and what the walk cannot follow is left to the whole parse.
#include <gtest/gtest.h>

#include "host/run/achievements/report_fields.h"

namespace {

using nlohmann::json;

const std::set<std::string> kKeep{"screen", "score", "saucers", "enable"};

// The kept keys of a whole parse.
json whole_parse(const std::string &text) {
  json all = json::parse(text);
  json kept = json::object();
  for (const std::string &key : kKeep)
    if (all.contains(key))
      kept[key] = all[key];
  return kept;
}

TEST(ReportFields, TheWalkKeepsWhatAWholeParseKeeps) {
  const char *reports[] = {
      "{}",
      R"({"score":500,"screen":"playing","jets":5})",
      // Skipped values holding brackets, braces, commas and quotes in strings.
      R"({"trees":[{"x":1,"y":[2,3]},{"x":4}],"screen":"pre_game","name":"a,]}\"{[","score":-7})",
      R"({"enable":{"tanks":1,"saucers":0},"saucers":[[1,2],[3,{"a":[]}]],"screen":"bonus_saucers"})",
      " { \"score\" : 1.5e3 ,\n\t\"shots\" : [ ] , \"screen\" : \"playing\" } \n",
      // A key twice: the last one holds, as in a whole parse.
      R"({"score":1,"score":2,"screen":"playing"})",
      R"({"screen":null,"score":true,"x":false})",
  };
  for (const char *text : reports) {
    std::optional<json> walked = host::kept_fields(text, kKeep);
    ASSERT_TRUE(walked) << text;
    EXPECT_EQ(*walked, whole_parse(text)) << text;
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
}

} // namespace
