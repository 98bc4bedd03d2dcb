/*
 * Chooses which games of one submission become hall entries: per program, the highest-scoring
 * games up to a bound, returned in the order played with a count of the rest. run_entries then
 * stamps the run's marks and a fallback name on the kept entries only.
 */
#include "hall/entry_bound.h"

#include <algorithm>
#include <map>

namespace hall {

KeptGames keep_best_games(const std::vector<Entry> &games, size_t per_program) {
  std::map<std::string, std::vector<size_t>> by_program;
  for (size_t i = 0; i < games.size(); ++i)
    by_program[games[i].program].push_back(i);
  std::vector<size_t> kept;
  for (auto &[program, places] : by_program) {
    // stable_sort keeps equal scores in play order, so at the cut the game played earlier wins a
    // tie.
    std::stable_sort(places.begin(), places.end(),
                     [&](size_t a, size_t b) { return games[a].score > games[b].score; });
    places.resize(std::min(places.size(), per_program));
    kept.insert(kept.end(), places.begin(), places.end());
  }
  // Sorting the kept indices restores the order played across all programs; with 7 games of one
  // program and a bound of 5, unlisted is 2.
  std::sort(kept.begin(), kept.end());
  KeptGames result;
  for (size_t i : kept)
    result.entries.push_back(games[i]);
  result.unlisted = static_cast<int64_t>(games.size() - kept.size());
  return result;
}

KeptGames run_entries(const std::vector<Entry> &games, bool assisted, bool live,
                      const std::string &given_name) {
  KeptGames kept = keep_best_games(games, kEntriesPerProgram);
  for (Entry &e : kept.entries) {
    e.assisted = assisted;
    // A run with notes is never marked live, whatever `live` says.
    e.live = live && !assisted;
    if (e.name.empty())
      e.name = given_name;
  }
  return kept;
}

} // namespace hall
