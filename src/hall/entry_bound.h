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

} // namespace hall
