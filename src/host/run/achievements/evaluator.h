// The one evaluator of achievements: the window's and the page's machine,
// a headless run and the hall's replay all feed it the game's state report
// at the end of each frame, and it says what was unlocked. It only reads
// the report, so a run is the same with it or without it.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/run/achievements/achievement_list.h"
#include "host/run/achievements/report_fields.h"

namespace host {

struct Unlock {
  uint32_t tick = 0;
  std::string id, program;
  bool hardcore = true; // no load, rewind, take-over or slowed speed before it
};

// The log's line for an unlock, with its newline:
// {"tick":T,"id":"mission-1","program":"KXEGAHI","hardcore":true}
std::string unlock_line(const Unlock &unlock);
// The line back; nullopt when it is not one.
std::optional<Unlock> parse_unlock_line(const std::string &line);

// The report's top-level keys a list's conditions read: the parse of a
// report keeps only these.
std::set<std::string> fields_read(const std::vector<Achievement> &list);

// The tables read only by table conditions, each with the fields of a slot
// those read: the parse of a report keeps only these in their slots.
SlotFields slot_fields_read(const std::vector<Achievement> &list);

// What to ask the game's report for: `keep`'s keys, and each of `slots`'
// tables as "TABLE.FIELD" for the fields its slots keep.
std::set<std::string> report_keys(const std::set<std::string> &keep, const SlotFields &slots);

// A state report read for the evaluator: only `keep`'s keys are kept, and
// in `slots`' tables only their fields; nullopt when it is no game's report
// (KXSTART's "{}" or not JSON).
std::optional<nlohmann::json> read_report(const std::string &report,
                                          const std::set<std::string> &keep,
                                          const SlotFields &slots = {});

class AchievementEvaluator {
public:
  explicit AchievementEvaluator(std::string program,
                                const std::vector<Achievement> &list = achievement_list());

  // What the player has already: unlocked (not again) and, for those that
  // count on every program, the programs met on so far.
  void set_unlocked_before(const std::set<std::string> &ids) { unlocked_before_ = ids; }
  void set_met_before(const std::string &id, const std::set<std::string> &programs);

  // The run was loaded, rewound, taken over or slowed: later unlocks are
  // not hardcore.
  void assist() { hardcore_ = false; }
  bool hardcore() const { return hardcore_; }

  // The end of a frame: the report (as read_report gives it) at `tick`.
  // Returns what it unlocked.
  std::vector<Unlock> look(const nlohmann::json &report, uint32_t tick);

  // The programs an every-program achievement has been met on, before and
  // in this run.
  const std::set<std::string> &met_on(const std::string &id) { return met_[id]; }
  const std::vector<Achievement> &list() const { return list_; }

private:
  struct Progress {
    int times = 0;     // the condition began to hold this often in the game
    bool held = false; // it held at the last look
    bool done = false; // unlocked in this run, or before
  };
  bool holds(const Achievement &a, const nlohmann::json &report) const;
  bool test(const ValueTest &t, const nlohmann::json &value, const nlohmann::json *before) const;
  void start_game(uint32_t tick);

  std::string program_;
  std::vector<Achievement> list_;
  std::vector<Progress> progress_;
  std::set<std::string> unlocked_before_;
  std::map<std::string, std::set<std::string>> met_;
  bool hardcore_ = true;

  // The game being played.
  bool playing_ = false;
  std::optional<uint32_t> game_start_, mission_start_; // first tick of play
  bool jet_lost_in_game_ = false, jet_lost_in_mission_ = false;
  long jets_ = 0, mission_ = 0;
  nlohmann::json before_; // the last look's report, in the same game
};

} // namespace host
