// run/achievements/: achievements over the game's state report. The list
// (achievement_list.h, read from achievements.json, compiled in), the one
// evaluator every host and the hall use (evaluator.h), the run's log of
// unlocks (achievements_log.h) and the player's unlocks kept in the game
// folder (unlock_store.h).
//
// The list: each achievement's id, title, description, the programs it
// counts on and its condition, as achievements.json writes them
// (docs/achievements.md).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {

// One test of a value of the report: a number field, "screen", or a field
// of a table's slot.
struct ValueTest {
  enum class Op { is, at_least, at_most, becomes, one_of };
  std::string field;
  Op op = Op::is;
  nlohmann::json value; // a number, a string for "screen", or a list (one_of)
};

// How many slots of a table pass all of `where`, against `count`.
struct TableTest {
  std::string table;
  std::vector<ValueTest> where;
  ValueTest count; // its field is unused: the count is the value tested
};

struct Achievement {
  enum class Scope { game, mission };
  std::string id, title, description;
  std::vector<std::string> programs; // the programs it counts on
  std::vector<ValueTest> when;       // all hold at the end of a frame
  std::vector<TableTest> tables;     // and these
  int times = 1;                     // the condition starts to hold this often
  Scope since = Scope::game;         // where "within" and "without losing a jet" start
  std::optional<long> within_ticks;  // at most this long after `since` began
  bool without_losing_a_jet = false; // since `since` began
  bool on_every_program = false;     // met on each of `programs`, across runs
};

// The list compiled into the programs.
const std::vector<Achievement> &achievement_list();

// Reads a list in the file's form; false with a one-line `error`.
bool parse_achievements(const std::string &text, std::vector<Achievement> &list,
                        std::string &error);

// The list for a page: [{"id","title","description"}...].
std::string achievement_list_json();

// The achievement with `id`, nullptr when none has it.
const Achievement *find_achievement(const std::string &id);

} // namespace host
