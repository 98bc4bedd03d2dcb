/*
 * Reads the achievements JSON with nlohmann::json into Achievement records, checks each field and
 * rejects duplicate ids. It also serves the list built from the compiled-in kAchievementsText.
 * Errors travel as exceptions: Mistake for this format's own rules, json's exceptions for missing
 * keys or wrong types. parse_achievements turns them into false and one line of text.
 * achievement_list parses once on first use and aborts on a bad built-in text;
 * achievement_list_json and find_achievement read that cached list.
 */
#include "host/run/achievements/achievement_list.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

extern const char *const kAchievementsText;

namespace host {

using nlohmann::json;

namespace {

// A mistake in the file, thrown up to parse_achievements.
struct Mistake : std::runtime_error {
  using std::runtime_error::runtime_error;
};

ValueTest value_test(const std::string &field, const json &test) {
  // A test is an object with exactly one key naming the operation, for example {"at_least": 3}.
  if (!test.is_object() || test.size() != 1)
    throw Mistake(field + ": a test is one of {\"is\"|\"at_least\"|\"at_most\"|\"becomes\"|"
                          "\"one_of\": VALUE}");
  ValueTest t;
  t.field = field;
  auto only = test.begin();
  const std::string op = only.key();
  const json &value = only.value();
  if (op == "is")
    t.op = ValueTest::Op::is;
  else if (op == "at_least")
    t.op = ValueTest::Op::at_least;
  else if (op == "at_most")
    t.op = ValueTest::Op::at_most;
  else if (op == "becomes")
    t.op = ValueTest::Op::becomes;
  else if (op == "one_of")
    t.op = ValueTest::Op::one_of;
  else
    throw Mistake(field + ": unknown test " + op);
  // at_least and at_most need an integer and one_of a list; is and becomes take an integer or a
  // string. So {"is": 1.5} is refused.
  bool numeric = t.op == ValueTest::Op::at_least || t.op == ValueTest::Op::at_most;
  if (numeric && !value.is_number_integer())
    throw Mistake(field + ": " + op + " needs a whole number");
  if (t.op == ValueTest::Op::one_of && !value.is_array())
    throw Mistake(field + ": one_of needs a list");
  if (!numeric && t.op != ValueTest::Op::one_of && !value.is_number_integer() && !value.is_string())
    throw Mistake(field + ": " + op + " needs a whole number or a word");
  t.value = value;
  return t;
}

std::vector<ValueTest> value_tests(const json &tests) {
  if (!tests.is_object())
    throw Mistake("a condition is an object of FIELD: TEST");
  std::vector<ValueTest> out;
  // nlohmann's objects keep their keys sorted, so the tests come out in field-name order rather
  // than file order.
  for (const auto &[field, test] : tests.items())
    out.push_back(value_test(field, test));
  return out;
}

Achievement achievement(const json &a) {
  Achievement out;
  // The id is read outside the try, so errors below can be prefixed with it. A missing or
  // non-string id reaches parse_achievements as json's own message, with no prefix.
  out.id = a.at("id").get<std::string>();
  try {
    out.title = a.at("title").get<std::string>();
    out.description = a.at("description").get<std::string>();
    out.programs = a.at("programs").get<std::vector<std::string>>();
    out.when = value_tests(a.at("when"));
    // "tables" is optional: when it is absent, the default empty array adds no table tests.
    for (const json &t : a.value("tables", json::array())) {
      TableTest table;
      table.table = t.at("table").get<std::string>();
      table.where = value_tests(t.at("where"));
      table.count = value_test("count", t.at("count"));
      out.tables.push_back(std::move(table));
    }
    // Absent fields take their defaults: times 1, since "game", no time limit, both flags false.
    out.times = a.value("times", 1);
    std::string since = a.value("since", "game");
    if (since != "game" && since != "mission")
      throw Mistake("since is \"game\" or \"mission\"");
    out.since = since == "game" ? Achievement::Scope::game : Achievement::Scope::mission;
    if (a.contains("within_ticks"))
      out.within_ticks = a.at("within_ticks").get<long>();
    out.without_losing_a_jet = a.value("without_losing_a_jet", false);
    out.on_every_program = a.value("on_every_program", false);
  } catch (const std::exception &e) {
    // Any error inside, json's or a Mistake, is rethrown with the achievement's id in front.
    throw Mistake(out.id + ": " + e.what());
  }
  // This check is outside the try so its message, already prefixed, is not prefixed twice.
  if (out.programs.empty() || out.times < 1)
    throw Mistake(out.id + ": it needs programs and times of at least 1");
  return out;
}

} // namespace

bool parse_achievements(const std::string &text, std::vector<Achievement> &list,
                        std::string &error) {
  try {
    json file = json::parse(text);
    // A text that is not JSON leaves `list` untouched. A bad achievement leaves the ones read
    // before it in the list.
    list.clear();
    for (const json &a : file.at("achievements"))
      list.push_back(achievement(a));
    // Pairwise comparison: each id is checked against all earlier ones, and the later duplicate is
    // reported.
    for (size_t i = 0; i < list.size(); ++i)
      for (size_t j = 0; j < i; ++j)
        if (list[i].id == list[j].id)
          throw Mistake(list[i].id + ": two achievements have this id");
  } catch (const std::exception &e) {
    error = e.what();
    return false;
  }
  return true;
}

const std::vector<Achievement> &achievement_list() {
  // A function-local static: built once, on the first call, and kept for the life of the program.
  static const std::vector<Achievement> list = [] {
    std::vector<Achievement> out;
    std::string error;
    if (!parse_achievements(kAchievementsText, out, error)) {
      // The file is part of the build; its tests read it first.
      std::fprintf(stderr, "achievements.json: %s\n", error.c_str());
      std::abort();
    }
    return out;
  }();
  return list;
}

std::string achievement_list_json() {
  json list = json::array();
  for (const Achievement &a : achievement_list())
    list.push_back({{"id", a.id}, {"title", a.title}, {"description", a.description}});
  return list.dump();
}

// A linear search. The pointer points into the static list, so it stays valid for the rest of the
// program.
const Achievement *find_achievement(const std::string &id) {
  for (const Achievement &a : achievement_list())
    if (a.id == id)
      return &a;
  return nullptr;
}

} // namespace host
