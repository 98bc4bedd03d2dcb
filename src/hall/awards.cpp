/*
 * Turns a run's logs into hall records and JSON. hardcore_awards reads unlock lines, and
 * parse_splits_log reads one JSON object per line; either one rejects the whole log with nullopt
 * on any bad line. achievements_of gathers one player's achievements and adds on-every-program
 * achievements whose programs were met across several runs. achievements_json counts the players
 * per achievement, run_awards_json writes one run's awards and splits, and best_parts keeps the
 * fastest unassisted ticks per program and part.
 */
#include "hall/awards.h"

#include <algorithm>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host/run/achievements/achievement_list.h"
#include "host/run/achievements/evaluator.h"

namespace hall {

using nlohmann::json;

namespace {

// The same condition, with no more to it.
bool same_condition(const host::Achievement &a, const host::Achievement &b) {
  auto same = [](const host::ValueTest &x, const host::ValueTest &y) {
    return x.field == y.field && x.op == y.op && x.value == y.value;
  };
  // Only plain conditions match: identical program lists, times and value tests in the same order,
  // with no tables, tick window or jet-loss rule on either side.
  return a.programs == b.programs && a.when.size() == b.when.size() &&
         std::equal(a.when.begin(), a.when.end(), b.when.begin(), same) && a.tables.empty() &&
         b.tables.empty() && a.times == b.times && !a.within_ticks && !b.within_ticks &&
         !a.without_losing_a_jet && !b.without_losing_a_jet;
}

} // namespace

std::optional<std::vector<Award>> hardcore_awards(const std::string &log, const std::string &name) {
  std::vector<Award> out;
  std::set<std::string> seen;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::optional<host::Unlock> unlock = host::parse_unlock_line(line);
    // A line that does not parse, or that names an unknown achievement, rejects the whole log
    // instead of being skipped.
    if (!unlock || !host::find_achievement(unlock->id))
      return std::nullopt;
    // Only hardcore unlocks count. A repeated id is dropped because set insert reports false, so
    // the first unlock's tick is kept.
    if (unlock->hardcore && seen.insert(unlock->id).second)
      out.push_back(Award{0, unlock->id, unlock->program, name, unlock->tick});
  }
  return out;
}

std::optional<std::vector<RunSplit>> parse_splits_log(const std::string &log, bool assisted) {
  std::vector<RunSplit> out;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    // Parsing without exceptions gives a discarded value on bad syntax, including an empty line.
    // Missing keys or wrong types make at() or get() throw, which is caught below.
    json j = json::parse(line, nullptr, false);
    try {
      if (j.is_discarded())
        return std::nullopt;
      out.push_back(RunSplit{0, j.at("game").get<int>(), j.at("program").get<std::string>(),
                             j.at("part").get<std::string>(), j.at("ticks").get<int64_t>(),
                             assisted});
    } catch (const json::exception &) {
      return std::nullopt;
    }
  }
  return out;
}

std::set<std::string> achievements_of(const std::string &name, const std::vector<Award> &all) {
  std::set<std::string> ids;
  std::map<std::string, std::set<std::string>> programs; // by achievement
  for (const Award &a : all)
    if (a.name == name) {
      ids.insert(a.achievement);
      programs[a.achievement].insert(a.program);
    }
  // Those met on every program of theirs, across runs ("all-adapters":
  // mission 1 on each adapter), from the plain achievement with the same
  // condition, awarded run by run.
  for (const host::Achievement &a : host::achievement_list()) {
    // An achievement a is granted when a plain twin b was awarded on each of a's programs. For
    // example, b on P1 in one run and on P2 in another grants a when a.programs is {P1, P2}.
    if (!a.on_every_program)
      continue;
    for (const host::Achievement &b : host::achievement_list()) {
      if (&a == &b || !same_condition(a, b) || b.on_every_program)
        continue;
      // If b was never earned, operator[] yields an empty set and the test fails. If a lists no
      // programs, all_of holds and a is granted.
      const std::set<std::string> &met = programs[b.id];
      if (std::all_of(a.programs.begin(), a.programs.end(),
                      [&](const std::string &p) { return met.count(p) != 0; }))
        ids.insert(a.id);
    }
  }
  return ids;
}

std::string achievements_json(const std::vector<Award> &all) {
  std::set<std::string> names;
  for (const Award &a : all)
    names.insert(a.name);
  // Each name contributes a set of ids, so an id is counted once per player. Achievements nobody
  // holds get 0 from operator[].
  std::map<std::string, int> players;
  for (const std::string &name : names)
    for (const std::string &id : achievements_of(name, all))
      ++players[id];
  json list = json::array();
  for (const host::Achievement &a : host::achievement_list())
    list.push_back({{"id", a.id},
                    {"title", a.title},
                    {"description", a.description},
                    {"players", players[a.id]}});
  return json{{"achievements", list}}.dump();
}

std::string run_awards_json(const std::vector<Award> &run, const std::vector<RunSplit> &splits) {
  json achievements = json::array();
  for (const Award &a : run) {
    // An id with no known achievement uses the id itself as its title.
    const host::Achievement *known = host::find_achievement(a.achievement);
    achievements.push_back({{"id", a.achievement},
                            {"title", known ? known->title : a.achievement},
                            {"program", a.program},
                            {"tick", a.tick}});
  }
  json parts = json::array();
  for (const RunSplit &s : splits)
    parts.push_back(
        {{"part", s.part}, {"ticks", s.ticks}, {"game", s.game}, {"program", s.program}});
  // The result starts with a comma and has no braces, so it reads as JSON only after other members
  // inside an enclosing object.
  return ",\"achievements\":" + achievements.dump() + ",\"splits\":" + parts.dump();
}

std::vector<BestPart> best_parts(const std::vector<RunSplit> &all) {
  std::map<std::pair<std::string, std::string>, BestPart> best;
  for (const RunSplit &s : all) {
    // Assisted splits never count toward a best part.
    if (s.assisted)
      continue;
    // The first split for a program and part is inserted as it is. A later split replaces it only
    // with strictly fewer ticks, so on a tie the earlier submission stays.
    auto [it, fresh] =
        best.try_emplace({s.program, s.part}, BestPart{s.program, s.part, s.ticks, s.submission});
    if (!fresh && s.ticks < it->second.ticks)
      it->second = BestPart{s.program, s.part, s.ticks, s.submission};
  }
  std::vector<BestPart> out;
  // Map order gives the results sorted by program, then by part.
  for (auto &[key, part] : best)
    out.push_back(part);
  return out;
}

} // namespace hall
