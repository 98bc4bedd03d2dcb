// The entries one submission makes: the best few games of each program it
// played, so that no recording fills the hall or makes its status slow to
// read; the other games are only counted.
#pragma once
#include <cstdint>
#include <vector>

#include "hall/store.h"

namespace hall {

// Games kept of each program a submission played.
constexpr size_t kEntriesPerProgram = 5;

struct KeptGames {
  std::vector<Entry> entries; // in the order played
  int64_t unlisted = 0;       // the games left out
};

// The best `per_program` games of each program (an equal score: the one
// played first), in the order played.
KeptGames keep_best_games(const std::vector<Entry> &games, size_t per_program);

// The entries a run's games make (kEntriesPerProgram of each program),
// with the run's marks: assisted (it has notes), live (a live run that kept
// its mark, without notes), and `given_name` for games whose name entry
// left none.
KeptGames run_entries(const std::vector<Entry> &games, bool assisted, bool live,
                      const std::string &given_name);

} // namespace hall
