// The run's achievements and splits: the state report read at the end of
// each frame (with the games log's care: while the program waits for a key
// and none has arrived, nothing it reports can change), fed to the
// evaluator and the split tracker, and what they find written to
// --achievements-log and --splits-log, sent to a LiveSplit Server and
// handed to the host to show. It only reads the machine.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/run/achievements/evaluator.h"
#include "host/run/achievements/unlock_store.h"
#include "host/run/config/options.h"
#include "host/run/outputs/output_file.h"
#include "host/run/splits/livesplit_client.h"
#include "host/run/splits/split_bests.h"
#include "host/run/splits/split_tracker.h"

namespace host {

// Whether a recording's note breaks hardcore: a load, a rewind, a take-over
// or a speed below 100 % ("speed-50").
bool note_breaks_hardcore(const std::string &word);

class AchievementsWatch {
public:
  AchievementsWatch(const char *program, const Options &options)
      : program_(program), options_(options), evaluator_(program) {}

  // Whether the run wants it at all: a log, the split timer, LiveSplit.
  bool wanted() const;
  bool open(bool append, std::string &error);
  // The notes of the script being played, with their ticks: from the first
  // that breaks hardcore on, unlocks are not hardcore.
  void set_script_notes(const std::vector<std::string> &words, const std::vector<uint32_t> &ticks);
  // The run's own recording took a note (a load, a rewind...).
  void note(const std::string &word);
  // Keys entered the BIOS buffer at `tick`.
  void keys_entered(uint32_t tick) { keys_tick_ = tick; }
  // A finished picture.
  void look();
  void close();
  void abandon();
  const std::string &problem() const;

  // What the host shows: unlocks as they come, and each split event.
  std::function<void(const Unlock &)> on_unlock;
  std::function<void(const SplitEvent &)> on_split;
  AchievementEvaluator &evaluator() { return evaluator_; }
  const SplitTracker &splits() const { return splits_; }
  // The player's files, kept by a run that shows itself (the window, the
  // page); nullptr in a headless run.
  const UnlockStore *unlock_store() const { return store_.get(); }
  // The split timer's lines at the last look.
  std::vector<std::string> timer_lines() const;

private:
  void feed(const nlohmann::json &report, uint32_t tick);

  std::string program_;
  const Options &options_;
  bool open_ = false;
  AchievementEvaluator evaluator_;
  SplitTracker splits_;
  std::set<std::string> keep_;
  SlotFields slots_;
  std::set<std::string> asked_; // of the game's report: keep_ and slots_
  std::string report_text_;     // the last report, and what was read of it
  std::optional<nlohmann::json> report_;
  OutputFile unlocks_log_, splits_log_;
  std::unique_ptr<LiveSplitClient> livesplit_;
  std::unique_ptr<UnlockStore> store_;
  std::unique_ptr<SplitBests> bests_;
  size_t met_count_ = 0; // programs met on, all achievements together
  uint32_t last_tick_ = 0;
  std::optional<uint32_t> assisted_from_; // the script's first note that breaks hardcore
  bool last_in_wait_ = false;
  uint32_t last_keys_ = 0;
  uint32_t gametime_sent_ = 0;
  uint32_t keys_tick_ = 0, wait_ended_ = 0;
};

} // namespace host
