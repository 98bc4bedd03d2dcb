// The player's achievements, kept in the game folder in a file of their own
// (kestrax-achievements.json, beside the score table, which an upgrade
// leaves alone as it leaves the table): each unlock with its date and
// whether it was hardcore, and the programs each every-program achievement
// has been met on so far. Written by the window's runs; headless runs and
// the hall's replays keep nothing.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "host/run/achievements/evaluator.h"

namespace host {

constexpr const char *kUnlocksFile = "kestrax-achievements.json";

struct KeptUnlock {
  std::string date; // UTC, 2026-12-14 05:30
  std::string program;
  bool hardcore = true;
};

class UnlockStore {
public:
  // Reads `path`; a missing or unreadable file is an empty store.
  explicit UnlockStore(std::string path);
  const std::map<std::string, KeptUnlock> &unlocked() const { return unlocked_; }
  std::set<std::string> ids() const;
  const std::map<std::string, std::set<std::string>> &met() const { return met_; }

  // Hands the store to an evaluator, and back what the evaluator found.
  void give_to(AchievementEvaluator &evaluator) const;
  void add(const Unlock &unlock, const std::string &date);
  void take_met(AchievementEvaluator &evaluator);
  // Writes the file whole (through a temporary file, renamed over it).
  bool save() const;

private:
  std::string path_;
  std::map<std::string, KeptUnlock> unlocked_;
  std::map<std::string, std::set<std::string>> met_;
};

// Now, as a store's date.
std::string date_now();

} // namespace host
