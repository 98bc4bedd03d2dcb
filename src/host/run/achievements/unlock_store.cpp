/*
 * Keeps the player's unlocks and every-program progress in one JSON file: the constructor loads
 * it, give_to seeds an evaluator, add and take_met bring a run's results back, and save writes it
 * all out.
 */
#include "host/run/achievements/unlock_store.h"

#include <cstdio>
#include <ctime>

#include "host/run/config/json_file.h"

namespace host {

using nlohmann::json;

UnlockStore::UnlockStore(std::string path) : path_(std::move(path)) {
  json file = read_json_object(path_);
  if (file.is_discarded())
    return;
  // A malformed entry throws and stops the reading there; met is read only after all of unlocked,
  // so a bad unlock entry also loses every met entry.
  try {
    // Each object held while its items are walked.
    const json unlocked = file.value("unlocked", json::object());
    const json met = file.value("met", json::object());
    for (const auto &[id, u] : unlocked.items())
      unlocked_[id] =
          KeptUnlock{u.value("date", ""), u.value("program", ""), u.value("hardcore", true)};
    for (const auto &[id, programs] : met.items())
      met_[id] = programs.get<std::set<std::string>>();
  } catch (const json::exception &) {
    // What was read so far stays; the rest is written anew.
  }
}

std::set<std::string> UnlockStore::ids() const {
  std::set<std::string> out;
  for (const auto &[id, u] : unlocked_)
    out.insert(id);
  return out;
}

void UnlockStore::give_to(AchievementEvaluator &evaluator) const {
  evaluator.set_unlocked_before(ids());
  for (const auto &[id, programs] : met_)
    evaluator.set_met_before(id, programs);
}

void UnlockStore::add(const Unlock &unlock, const std::string &date) {
  // try_emplace keeps an id's first unlock: a repeat leaves its date, program and hardcore flag as
  // first stored.
  unlocked_.try_emplace(unlock.id, KeptUnlock{date, unlock.program, unlock.hardcore});
}

void UnlockStore::take_met(AchievementEvaluator &evaluator) {
  for (const Achievement &a : evaluator.list())
    if (a.on_every_program && !evaluator.met_on(a.id).empty())
      met_[a.id] = evaluator.met_on(a.id);
}

bool UnlockStore::save() const {
  json file = {{"unlocked", json::object()}, {"met", json::object()}};
  for (const auto &[id, u] : unlocked_)
    file["unlocked"][id] = {{"date", u.date}, {"program", u.program}, {"hardcore", u.hardcore}};
  for (const auto &[id, programs] : met_)
    file["met"][id] = programs;
  return write_json_file(path_, file);
}

std::string date_now() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  // Year-month-day hour:minute in UTC, sixteen characters, within the buffer.
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &utc);
  return text;
}

} // namespace host
