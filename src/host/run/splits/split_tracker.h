// run/splits/: a game's time in parts, as the game's own ticks count it.
// The parts from the state report (split_tracker.h), the player's best
// times (split_bests.h) and the run's timing sent to a LiveSplit Server
// (livesplit_client.h).
//
// The parts of a game: mission 1 from the first frame flown after its
// briefing (Enter taken) to the frame the next briefing or the bonus round
// before it opens, once the mission number has moved on; a bonus round
// from there to the briefing it returns to; every later mission from the
// end of the part before it. The tracker only reads the report.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct Split {
  std::string part;   // "mission 1", "jets bonus", "saucers bonus"
  uint32_t ticks = 0; // the part's length
  uint32_t end = 0;   // the tick it ended
};

struct SplitEvent {
  enum class Kind { start, split, reset } kind = Kind::start;
  uint32_t tick = 0;
  Split split;      // split: the part that ended
  std::string next; // start, split: the part that begins
};

class SplitTracker {
public:
  // The end of a frame: the report's screen and mission number at `tick`.
  // `began`: where the frame began, when a wait for a key (the briefing's
  // Enter) ended before it; else `tick`. Play begins there.
  std::vector<SplitEvent> look(const std::string &screen, long mission, uint32_t tick,
                               uint32_t began);

  // The game's parts so far, and the one being played.
  const std::vector<Split> &splits() const { return splits_; }
  bool running() const { return running_; }
  const std::string &part() const { return part_; }
  uint32_t part_start() const { return part_start_; }
  uint32_t game_start() const { return game_start_; }
  // Games started in the run so far: the games log's count of them.
  int games() const { return games_; }

private:
  bool in_game_ = false, running_ = false;
  std::string part_;
  long part_mission_ = 0;
  uint32_t part_start_ = 0, game_start_ = 0;
  int games_ = 0;
  std::vector<Split> splits_;
};

} // namespace host
