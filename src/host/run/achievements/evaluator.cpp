/*
 * Evaluates achievements frame by frame against a JSON state report, and works out which parts of
 * the report to ask for and keep. fields_read, slot_fields_read and report_keys derive, from the
 * list, the top-level keys kept, each table's slot fields and the dotted keys asked of the game;
 * read_report parses a report down to those. AchievementEvaluator::look tracks the start ticks of
 * the game and the mission, lost jets and each achievement's progress, and returns this frame's
 * unlocks. It keeps the previous report in before_ for "becomes" tests. unlock_line and
 * parse_unlock_line write and read one unlock per JSON line.
 */
#include "host/run/achievements/evaluator.h"

#include <algorithm>

namespace host {

using nlohmann::json;

namespace {

// The screens that count as being inside a game; reaching one starts a game in look.
bool in_play(const std::string &screen) {
  return screen == "briefing" || screen == "playing" || screen == "bonus_jets" ||
         screen == "bonus_saucers";
}

// A missing or non-integer field reads as 0, and in word below as an empty string.
long number(const json &report, const char *key) {
  auto it = report.find(key);
  return it != report.end() && it->is_number_integer() ? it->get<long>() : 0;
}

std::string word(const json &report, const char *key) {
  auto it = report.find(key);
  return it != report.end() && it->is_string() ? it->get<std::string>() : "";
}

// The value at `field` ("score", or "enable.saucers" inside an object);
// nullptr when there is none.
const json *value_at(const json &report, const std::string &field) {
  const json *at = &report;
  // Walks a dotted path one key at a time. For "enable.saucers", "enable" is looked up, `from`
  // moves past the dot, then "saucers" is the last key. A missing key or a non-object on the way
  // gives nullptr.
  for (size_t from = 0; at; from = field.find('.', from) + 1) {
    size_t dot = field.find('.', from);
    // With no further dot, substr with npos takes the rest of the field.
    std::string key = field.substr(from, dot == std::string::npos ? dot : dot - from);
    auto it = at->is_object() ? at->find(key) : at->end();
    at = at->is_object() && it != at->end() ? &*it : nullptr;
    if (dot == std::string::npos)
      break;
  }
  return at;
}

} // namespace

std::string unlock_line(const Unlock &unlock) {
  // The object is only used to escape the id and program as JSON strings through dump.
  json line = {{"tick", unlock.tick},
               {"id", unlock.id},
               {"program", unlock.program},
               {"hardcore", unlock.hardcore}};
  // nlohmann's objects sort their keys: the line is written in its own order.
  return "{\"tick\":" + std::to_string(unlock.tick) + ",\"id\":" + line["id"].dump() +
         ",\"program\":" + line["program"].dump() +
         ",\"hardcore\":" + (unlock.hardcore ? "true" : "false") + "}\n";
}

std::optional<Unlock> parse_unlock_line(const std::string &line) {
  // Parsing without exceptions: malformed text comes back as a discarded value instead of
  // throwing.
  json j = json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object())
    return std::nullopt;
  try {
    Unlock u;
    u.tick = j.at("tick").get<uint32_t>();
    u.id = j.at("id").get<std::string>();
    u.program = j.at("program").get<std::string>();
    // A line without "hardcore" counts as hardcore.
    u.hardcore = j.value("hardcore", true);
    return u;
  } catch (const json::exception &) {
    return std::nullopt;
  }
}

std::set<std::string> fields_read(const std::vector<Achievement> &list) {
  // What the evaluator itself follows: games, missions and jets.
  std::set<std::string> keep{"screen", "mission", "jets"};
  for (const Achievement &a : list) {
    for (const ValueTest &t : a.when)
      keep.insert(t.field.substr(0, t.field.find('.')));
    for (const TableTest &t : a.tables)
      keep.insert(t.table);
  }
  return keep;
}

SlotFields slot_fields_read(const std::vector<Achievement> &list) {
  SlotFields slots;
  for (const Achievement &a : list)
    for (const TableTest &t : a.tables)
      for (const ValueTest &w : t.where)
        slots[t.table].insert(w.field);
  // A table a value condition reads too is kept whole.
  for (const Achievement &a : list)
    for (const ValueTest &t : a.when)
      slots.erase(t.field.substr(0, t.field.find('.')));
  return slots;
}

// A kept key with slot fields is asked for as one dotted key per field, such as table t with field
// f giving "t.f". Any other key is asked for whole.
std::set<std::string> report_keys(const std::set<std::string> &keep, const SlotFields &slots) {
  std::set<std::string> keys;
  for (const std::string &key : keep) {
    auto table = slots.find(key);
    if (table == slots.end()) {
      keys.insert(key);
      continue;
    }
    for (const std::string &field : table->second)
      keys.insert(key + '.' + field);
  }
  return keys;
}

std::optional<json> read_report(const std::string &report, const std::set<std::string> &keep,
                                const SlotFields &slots) {
  // Keys of the top level that no condition reads are skipped unparsed: the
  // objects' tables are most of a report. What the walk cannot follow is
  // parsed whole, dropping those keys as they are parsed.
  std::optional<json> j = kept_fields(report, keep, slots);
  if (!j) {
    json::parser_callback_t only_kept = [&keep](int depth, json::parse_event_t event,
                                                json &parsed) {
      // At depth 1, returning false for a key drops the key and its value from the result.
      if (depth == 1 && event == json::parse_event_t::key)
        return keep.count(parsed.get<std::string>()) != 0;
      return true;
    };
    j = json::parse(report, only_kept, false);
  }
  // A report without "screen" is not used.
  if (j->is_discarded() || !j->is_object() || !j->contains("screen"))
    return std::nullopt;
  return j;
}

AchievementEvaluator::AchievementEvaluator(std::string program,
                                           const std::vector<Achievement> &list)
    : program_(std::move(program)), list_(list), progress_(list.size()) {}

void AchievementEvaluator::set_met_before(const std::string &id,
                                          const std::set<std::string> &programs) {
  // Programs are added to the ones already known for the id, not swapped for them.
  met_[id].insert(programs.begin(), programs.end());
}

bool AchievementEvaluator::test(const ValueTest &t, const json &value, const json *before) const {
  switch (t.op) {
  case ValueTest::Op::is:
    return value == t.value;
  case ValueTest::Op::at_least:
    // The value is read through get<long>, so a fractional number is truncated. A missing field is
    // null, which fails is_number.
    return value.is_number() && value.get<long>() >= t.value.get<long>();
  case ValueTest::Op::at_most:
    return value.is_number() && value.get<long>() <= t.value.get<long>();
  case ValueTest::Op::becomes:
    // Holds only on the frame the value arrives: the previous report must have the field, with a
    // different value. On a game's first frame before_ is null, so no "becomes" holds then.
    return value == t.value && before && *before != t.value;
  case ValueTest::Op::one_of:
    // json equality: 3 and "3" do not match.
    return std::find(t.value.begin(), t.value.end(), value) != t.value.end();
  }
  return false;
}

bool AchievementEvaluator::holds(const Achievement &a, const json &report) const {
  static const json missing;
  for (const ValueTest &t : a.when) {
    const json *value = value_at(report, t.field);
    // A missing field is tested as null, which matches no value a test can hold.
    if (!test(t, value ? *value : missing, value_at(before_, t.field)))
      return false;
  }
  for (const TableTest &t : a.tables) {
    auto it = report.find(t.table);
    if (it == report.end() || !it->is_array())
      return false;
    // Counts the slots that pass every `where` test; with no `where` tests every slot counts. An
    // absent or non-array table fails the achievement.
    long count = std::count_if(it->begin(), it->end(), [&](const json &slot) {
      return std::all_of(t.where.begin(), t.where.end(), [&](const ValueTest &w) {
        auto field = slot.find(w.field);
        return field != slot.end() && test(w, *field, nullptr);
      });
    });
    // The count is tested as a JSON number with the count test's own operation, for example
    // {"at_least": 2}.
    if (!test(t.count, json(count), nullptr))
      return false;
  }
  return true;
}

// Resets per-game state. Progress.done is left alone, so an achievement unlocked in one game is
// not looked at again.
void AchievementEvaluator::start_game(uint32_t) {
  playing_ = true;
  game_start_.reset();
  mission_start_.reset();
  jet_lost_in_game_ = jet_lost_in_mission_ = false;
  before_ = json();
  for (Progress &p : progress_)
    p.times = 0, p.held = false;
}

std::vector<Unlock> AchievementEvaluator::look(const json &report, uint32_t tick) {
  std::vector<Unlock> unlocks;
  std::string screen = word(report, "screen");
  long jets = number(report, "jets"), mission = number(report, "mission");
  // A game begins at the first frame on an in-play screen. jets_ and mission_ are seeded from that
  // frame, so its jet count is not taken as a loss.
  if (!playing_) {
    if (!in_play(screen))
      return unlocks;
    start_game(tick);
    jets_ = jets;
    mission_ = mission;
  }
  // Play of the game, and of a mission, begins with the first frame flown
  // after its briefing.
  if (screen == "playing" && !game_start_)
    game_start_ = tick;
  // mission_start_ is cleared when the mission number changes, so it is set again at the next
  // frame flown.
  if (screen == "playing" && !mission_start_) {
    mission_start_ = tick;
    jet_lost_in_mission_ = false;
  }
  // Fewer jets than on the last frame means one was lost. A rise only becomes the new count.
  if (jets < jets_)
    jet_lost_in_game_ = jet_lost_in_mission_ = true;
  jets_ = jets;

  for (size_t i = 0; i < list_.size(); ++i) {
    const Achievement &a = list_[i];
    Progress &p = progress_[i];
    // Skips achievements already unlocked this session, unlocked before, or not for this program.
    if (p.done || unlocked_before_.count(a.id) ||
        std::find(a.programs.begin(), a.programs.end(), program_) == a.programs.end())
      continue;
    bool now = holds(a, report);
    // Only the frame a condition starts to hold counts, so with times 3 it must start to hold
    // three separate times.
    bool began = now && !p.held;
    p.held = now;
    if (!began || ++p.times < a.times)
      continue;
    bool mission_scope = a.since == Achievement::Scope::mission;
    std::optional<uint32_t> start = mission_scope ? mission_start_ : game_start_;
    // Example: within 1000 ticks, start at 500 and tick 1600 give 1100, too late. p.times keeps
    // its count, so the next time the condition starts to hold is checked again.
    if (a.within_ticks && (!start || long(tick - *start) > *a.within_ticks))
      continue;
    if (a.without_losing_a_jet && (mission_scope ? jet_lost_in_mission_ : jet_lost_in_game_))
      continue;
    if (a.on_every_program) {
      // This program is recorded as met even when others are still missing. The unlock waits until
      // every listed program is in met_, including those from set_met_before.
      std::set<std::string> &met = met_[a.id];
      met.insert(program_);
      if (!std::all_of(a.programs.begin(), a.programs.end(),
                       [&](const std::string &p) { return met.count(p) != 0; }))
        continue;
    }
    p.done = true;
    unlocks.push_back(Unlock{tick, a.id, program_, hardcore_});
  }

  // A new mission number: its play begins after its briefing.
  if (mission != mission_) {
    // The mission change is applied after the tests, so this frame is still judged against the old
    // mission's start.
    mission_ = mission;
    mission_start_.reset();
  }
  // Most frames change none of the fields read: nothing to copy.
  if (before_ != report)
    before_ = report;
  // Leaving the game; the next in-play screen starts a new one.
  if (screen == "game_over" || screen == "pre_game")
    playing_ = false;
  return unlocks;
}

} // namespace host
