#include "hall/entry_bound.h"

#include <gtest/gtest.h>

namespace {

hall::Entry game(const char *program, int64_t score, int index) {
  hall::Entry e;
  e.program = program;
  e.score = score;
  e.game = index;
  return e;
}

// The best of each program, in the order played; an equal score keeps the
// game played first; the rest counted.
TEST(EntryBound, KeepsTheBestGamesOfEachProgram) {
  std::vector<hall::Entry> games = {game("A", 10, 0), game("A", 30, 1), game("B", 5, 2),
                                    game("A", 30, 3), game("A", 20, 4), game("B", 1, 5)};
  struct Case {
    size_t per_program;
    std::vector<int> kept;
  } cases[] = {
      {1, {1, 2}},
      {2, {1, 2, 3, 5}},
      {3, {1, 2, 3, 4, 5}},
      {10, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case &c : cases) {
    hall::KeptGames kept = hall::keep_best_games(games, c.per_program);
    std::vector<int> order;
    for (const hall::Entry &e : kept.entries)
      order.push_back(e.game);
    EXPECT_EQ(order, c.kept) << c.per_program;
    EXPECT_EQ(kept.unlisted, static_cast<int64_t>(games.size() - c.kept.size()));
  }
  EXPECT_EQ(hall::keep_best_games({}, 5).unlisted, 0);
}

} // namespace
