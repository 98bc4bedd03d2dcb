// What the hall awards a verified run from its own replay: the achievements
// its replay's log says were unlocked hardcore (the client's word is never
// read), and the splits of each game. Per name, the achievements across its
// runs (with "all-adapters" when mission 1 was completed hardcore on each
// of its programs); per achievement, how many names have it; per program
// and part, the best time of the runs with no note.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace hall {

struct Award {
  int64_t submission = 0;
  std::string achievement, program, name;
  int64_t tick = 0;
};

struct RunSplit {
  int64_t submission = 0;
  int game = 0;
  std::string program, part;
  int64_t ticks = 0;
  bool assisted = false;
};

// The hardcore unlocks of an --achievements-log, each once, for `name`;
// nullopt when a line is not one the programs write.
std::optional<std::vector<Award>> hardcore_awards(const std::string &log, const std::string &name);
// The splits of a --splits-log; nullopt when a line is not one of its.
std::optional<std::vector<RunSplit>> parse_splits_log(const std::string &log, bool assisted);

// A name's achievements across its awards, the derived ones with them.
std::set<std::string> achievements_of(const std::string &name, const std::vector<Award> &all);

// {"achievements":[{"id","title","description","players"}...]}: every
// achievement of the list with how many names have it.
std::string achievements_json(const std::vector<Award> &all);
// ,"achievements":[...],"splits":[{"part":"mission 1","ticks":N,"game":G,"program":P}...]
// for a run's status.
std::string run_awards_json(const std::vector<Award> &run, const std::vector<RunSplit> &splits);

// The best time of each part per program, from runs with no note.
struct BestPart {
  std::string program, part;
  int64_t ticks = 0, submission = 0;
};
std::vector<BestPart> best_parts(const std::vector<RunSplit> &all);

} // namespace hall
