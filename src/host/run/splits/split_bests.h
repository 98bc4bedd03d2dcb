// The player's best time of each part per program, kept in the game folder
// (kestrax-splits.json), and what the split timer shows from them: the
// part being played, its time against the best, and the best possible time
// of a game (the sum of the best parts).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/run/splits/split_tracker.h"

namespace host {

constexpr const char *kSplitsFile = "kestrax-splits.json";

class SplitBests {
public:
  // Reads `path`; a missing or unreadable file is no bests yet.
  explicit SplitBests(std::string path);
  // A part ended: kept when it is the program's best. True when it was.
  bool add(const std::string &program, const Split &split);
  // The best ticks of a part; 0 when there is none.
  uint32_t best(const std::string &program, const std::string &part) const;
  // The sum of the program's best parts.
  uint32_t best_possible(const std::string &program) const;
  bool save() const;

private:
  std::string path_;
  std::map<std::string, std::map<std::string, uint32_t>> best_; // program, part
};

// The timer's lines: "mission 2   1:23.4", "-0:04.1 against best", "best
// possible 12:03.0"; in ticks of the game's time.
std::vector<std::string> split_timer_lines(const SplitTracker &tracker, const SplitBests &bests,
                                           const std::string &program, uint32_t tick);

// "1:23.4" from ticks.
std::string split_time(uint32_t ticks);

// The timer's last line, in wall time: "wall 0:41.2 / 3:05.9", the part
// being played and the game, from milliseconds.
std::string split_wall_line(int64_t part_ms, int64_t game_ms);

} // namespace host
