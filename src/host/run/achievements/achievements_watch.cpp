#include "host/run/achievements/achievements_watch.h"

#include <algorithm>
#include <cstdlib>

#include "pc/machine.h"

namespace host {

bool note_breaks_hardcore(const std::string &word) {
  if (word == "loaded" || word == "rewound" || word == "took-over")
    return true;
  if (word.rfind("speed-", 0) == 0) {
    char *end = nullptr;
    long percent = std::strtol(word.c_str() + 6, &end, 10);
    return end != word.c_str() + 6 && percent < 100;
  }
  return false;
}

bool AchievementsWatch::wanted() const {
#ifdef __EMSCRIPTEN__
  return true; // the page shows unlocks in every run, on the virtual clock too
#endif
  return !options_.achievements_log.empty() || !options_.splits_log.empty() || options_.splits ||
         !options_.livesplit.empty() || !options_.headless;
}

bool AchievementsWatch::open(bool append, std::string &error) {
  if (!wanted())
    return true;
  if (!options_.achievements_log.empty() &&
      !unlocks_log_.open(options_.achievements_log, append, error))
    return false;
  if (!options_.splits_log.empty() && !splits_log_.open(options_.splits_log, append, error))
    return false;
  if (!options_.livesplit.empty())
    livesplit_ = std::make_unique<LiveSplitClient>(options_.livesplit);
  // The player's own runs only: a recording being watched is someone
  // else's game, which earns the player nothing.
  if (!options_.headless && options_.script.empty()) {
    store_ = std::make_unique<UnlockStore>(kUnlocksFile);
    store_->give_to(evaluator_);
    bests_ = std::make_unique<SplitBests>(kSplitsFile);
  }
  keep_ = fields_read(evaluator_.list());
  slots_ = slot_fields_read(evaluator_.list());
  asked_ = report_keys(keep_, slots_);
  open_ = true;
  return true;
}

void AchievementsWatch::set_script_notes(const std::vector<std::string> &words,
                                         const std::vector<uint32_t> &ticks) {
  for (size_t i = 0; i < words.size() && i < ticks.size(); ++i)
    if (note_breaks_hardcore(words[i]) && (!assisted_from_ || ticks[i] < *assisted_from_))
      assisted_from_ = ticks[i];
}

void AchievementsWatch::note(const std::string &word) {
  if (note_breaks_hardcore(word))
    evaluator_.assist();
}

void AchievementsWatch::look() {
  if (!open_)
    return;
  bool in_wait = pc::halted_for_key();
  uint32_t keys = pc::keys_arrived();
  if (in_wait && last_in_wait_ && keys == last_keys_)
    return;
  // A wait for a key ended at the tick the key that ended it entered.
  uint32_t tick = pc::ticks();
  wait_ended_ = last_in_wait_ && !in_wait ? std::min(keys_tick_, tick) : tick;
  last_in_wait_ = in_wait;
  last_keys_ = keys;
  if (assisted_from_ && tick >= *assisted_from_)
    evaluator_.assist();
  // The game writes only the fields read (the objects' tables are most of
  // a report, written and walked every frame otherwise), and most frames
  // change none of them: then the last reading stands.
  std::string text = pc::report_state(&asked_);
  if (text != report_text_) {
    report_ = read_report(text, keep_, slots_);
    report_text_ = std::move(text);
  }
  if (report_)
    feed(*report_, tick);
}

void AchievementsWatch::feed(const nlohmann::json &report, uint32_t tick) {
  last_tick_ = tick;
  std::vector<Unlock> unlocks = evaluator_.look(report, tick);
  if (store_) {
    size_t met = 0;
    for (const Achievement &a : evaluator_.list())
      met += a.on_every_program ? evaluator_.met_on(a.id).size() : 0;
    for (const Unlock &unlock : unlocks)
      store_->add(unlock, date_now());
    if (!unlocks.empty() || met != met_count_) {
      met_count_ = met;
      store_->take_met(evaluator_);
      store_->save();
    }
  }
  for (const Unlock &unlock : unlocks) {
    if (unlocks_log_.is_open()) {
      unlocks_log_.write(unlock_line(unlock));
      unlocks_log_.flush();
    }
    if (on_unlock)
      on_unlock(unlock);
  }
  std::string screen = report.value("screen", "");
  long mission = report.value("mission", 0L);
  for (const SplitEvent &event : splits_.look(screen, mission, tick, wait_ended_)) {
    if (event.kind == SplitEvent::Kind::split && splits_log_.is_open()) {
      nlohmann::json part = event.split.part;
      splits_log_.write(
          "{\"game\":" + std::to_string(splits_.games() - 1) + ",\"part\":" + part.dump() +
          ",\"ticks\":" + std::to_string(event.split.ticks) +
          ",\"tick\":" + std::to_string(event.split.end) + ",\"program\":\"" + program_ + "\"}\n");
      splits_log_.flush();
    }
    // A player's best counts from a run with no load, rewind or slowed
    // speed.
    if (bests_ && event.kind == SplitEvent::Kind::split && evaluator_.hardcore() &&
        bests_->add(program_, event.split))
      bests_->save();
    if (livesplit_) {
      if (event.kind == SplitEvent::Kind::start) {
        livesplit_->send("reset");
        livesplit_->send("starttimer");
        livesplit_->send("pausegametime");
        livesplit_->send("setgametime " + livesplit_time(0));
      } else if (event.kind == SplitEvent::Kind::split) {
        livesplit_->send("setgametime " + livesplit_time(event.tick - splits_.game_start()));
        livesplit_->send("split");
      } else {
        livesplit_->send("reset");
      }
    }
    if (on_split)
      on_split(event);
  }
  // Between splits LiveSplit's game time is paused: it is set about once a
  // second of the game's time.
  if (livesplit_ && splits_.running() && tick - gametime_sent_ >= 18) {
    gametime_sent_ = tick;
    livesplit_->send("setgametime " + livesplit_time(tick - splits_.game_start()));
  }
}

std::vector<std::string> AchievementsWatch::timer_lines() const {
  static const SplitBests none("");
  return split_timer_lines(splits_, bests_ ? *bests_ : none, program_, last_tick_);
}

void AchievementsWatch::close() {
  unlocks_log_.close();
  splits_log_.close();
  livesplit_.reset();
  open_ = false;
}

void AchievementsWatch::abandon() {
  close();
}

const std::string &AchievementsWatch::problem() const {
  return !unlocks_log_.problem().empty() ? unlocks_log_.problem() : splits_log_.problem();
}

} // namespace host
