/*
 * Builds the game state as one JSON string by hand: the fixed numbers first, then the screen name,
 * shots, enable flags, smoke and wreck, then the registered tables in their order. key() and
 * json_slot choose the leading comma from the last character, so every object or array must be
 * opened before its first key or slot. table_wanted fills slot_fields for the table about to be
 * written and json_slot reads it, so each writer sees only its own table's filter.
 */
#include "world/state_report.h"

#include <vector>

#include "world/game_state.h"
#include "world/player.h"
#include "world/screens.h"

namespace {

// key is stored as a pointer, so the string passed to add_state_table must outlive the
// registration.
struct StateTable {
  const char *key;
  StateTableWriter write;
};
constexpr int kMaxTables = 32;
// Holds at most 32 tables; registrations beyond that are not kept.
StateTable tables[kMaxTables];
int table_count = 0;
// Null until report_unsaved_scores is called, and the report writes 0 while it is null.
const uint8_t *unsaved_scores = nullptr;
// The fields each slot of the table being written keeps; every field when
// empty.
std::vector<std::string> slot_fields;

// A key of the object being written, with the comma before it.
void key(std::string &json, const char *name) {
  // A just-opened object ends in '{' and needs no comma; any other last character means a key came
  // before.
  if (json.back() != '{')
    json += ',';
  json += '"';
  json += name;
  json += "\":";
}

void field(std::string &json, const char *name, long value) {
  key(json, name);
  json += std::to_string(value);
}

bool slot_field_wanted(const char *name) {
  // An empty filter keeps every field; otherwise only the listed names, compared exactly, are
  // kept.
  if (slot_fields.empty())
    return true;
  for (const std::string &f : slot_fields)
    if (f == name)
      return true;
  return false;
}

// Whether `only` asks for the table `name`: whole, or as "name.FIELD"
// entries, each slot then keeping only those fields.
bool table_wanted(const std::set<std::string> *only, const char *name) {
  // Cleared first so a filter left over from the previous table never applies to this one.
  slot_fields.clear();
  if (!only || only->count(name) != 0)
    return true;
  const std::string prefix = std::string(name) + '.';
  // The set is ordered, so every entry with the "name." prefix sits together from lower_bound; for
  // example, {"smoke.x", "smoke.y"} gives slot_fields x and y.
  for (auto it = only->lower_bound(prefix); it != only->end() && it->starts_with(prefix); ++it)
    slot_fields.push_back(it->substr(prefix.size()));
  // With no matching entry, the table is left out of the report.
  return !slot_fields.empty();
}

void write_shots(std::string &json) {
  key(json, "shots");
  json += '[';
  bool first = true;
  // Only active shots are written, each as [x,y,dx] without field names.
  for (const Shot &shot : g_shots) {
    if (shot.active == 0)
      continue;
    if (!first)
      json += ',';
    first = false;
    json += '[' + std::to_string(shot.x) + ',' + std::to_string(shot.y) + ',' +
            std::to_string(shot.dx) + ']';
  }
  json += ']';
}

void write_enable(std::string &json) {
  const EnableFlags &e = g.enable;
  key(json, "enable");
  json += '{';
  std::pair<const char *, uint8_t> flags[] = {
      {"tanks", e.tanks},           {"bombers", e.bombers},
      {"enemy_jets", e.enemy_jets}, {"oil_tankers", e.oil_tankers},
      {"flak_guns", e.flak_guns},   {"head_of_doom", e.head_of_doom},
      {"spores", e.spores},         {"soldiers", e.soldiers},
      {"saucers", e.saucers},       {"home_base", e.home_base},
      {"launchers", e.launchers},   {"target_indicator", e.target_indicator},
      {"trees", e.trees},           {"quarters", e.quarters},
  };
  // Each flag is written as 1 or 0, whatever non-zero value it holds.
  for (auto [name, flag] : flags)
    field(json, name, flag != 0 ? 1 : 0);
  json += '}';
}

void write_smoke(std::string &json) {
  key(json, "smoke");
  json += '[';
  // Every slot is written, free or not, so the array always has kSmokeSlots entries; wreck
  // likewise has kWreckPieces.
  for (const SmokePuff &p : g_smoke)
    json_slot(json, {{"active", p.active}, {"x", p.x}, {"y", p.y}, {"life", p.life}});
  json += ']';
}

void write_wreck(std::string &json) {
  key(json, "wreck");
  json += '[';
  for (const WreckPiece &p : g_wreck)
    json_slot(json, {{"x", p.x}, {"y", p.y}, {"dx", p.dx}, {"dy", p.dy}, {"image", p.image}});
  json += ']';
}

} // namespace

void json_slot(std::string &json, std::initializer_list<std::pair<const char *, long>> fields) {
  // The comma depends on whether the array was just opened, so slots from any writer join
  // correctly.
  if (json.back() != '[')
    json += ',';
  json += '{';
  // Fields removed by slot_fields are skipped; if all are removed, the slot is written as {}.
  for (auto [name, value] : fields)
    if (slot_field_wanted(name))
      field(json, name, value);
  json += '}';
}

void add_state_table(const char *key, StateTableWriter write) {
  // A key seen before keeps its place and gets the new writer; keys are compared as strings, not
  // as pointers.
  for (int i = 0; i < table_count; ++i)
    if (std::string(tables[i].key) == key) {
      tables[i].write = std::move(write);
      return;
    }
  if (table_count < kMaxTables)
    tables[table_count++] = StateTable{key, std::move(write)};
}

std::string game_state_json(const std::set<std::string> *only) {
  // Top-level keys are matched exactly here; smoke, wreck and registered tables go through
  // table_wanted instead and so also accept "TABLE.FIELD".
  auto wanted = [only](const char *name) { return !only || only->count(name) != 0; };
  std::string json = "{";
  const std::pair<const char *, long> numbers[] = {
      {"score", g.score},
      {"high_score", g.high_score},
      {"jets", g.jets},
      {"mission", g.mission},
      {"targets_left", g.targets_left},
      {"scroll_speed", g.scroll_speed},
      {"last_scroll_speed", g.last_scroll_speed},
      {"view_offset", g.view_offset},
      {"player_x", g.player_x},
      {"player_y", g.player_y},
      {"player_alive", g.player_alive},
      {"player_hit", g.player_hit},
      {"player_image", g.player_image},
      {"player_target_x", g.player_target_x},
      {"player_vertical_speed", g.player_vertical_speed},
      {"fall_started", g.fall_started},
      {"explosion", g.explosion},
      {"explosion_countdown", g.explosion_countdown},
      {"key_code", g.key_code},
      {"single_step", g.single_step},
      {"blink_phase", g.blink_phase},
      {"briefing_due", g.briefing_due},
      {"restart", g.restart},
      {"time_remaining", g.time_remaining},
      {"runway_x", g.runway_x},
      {"frame", long(g.frames)},
      {"unsaved_scores", unsaved_scores != nullptr ? *unsaved_scores : 0},
  };
  for (auto [name, value] : numbers)
    if (wanted(name))
      field(json, name, value);
  if (wanted("screen")) {
    key(json, "screen");
    json += '"';
    json += screen_name(g_screen);
    json += '"';
  }
  // The shots array is chosen only by its bare key.
  if (wanted("shots"))
    write_shots(json);
  if (wanted("enable"))
    write_enable(json);
  if (table_wanted(only, "smoke"))
    write_smoke(json);
  if (table_wanted(only, "wreck"))
    write_wreck(json);
  for (int i = 0; i < table_count; ++i) {
    if (!table_wanted(only, tables[i].key))
      continue;
    key(json, tables[i].key);
    json += '[';
    // The writer appends its slots between the brackets written here, with slot_fields set for its
    // own table.
    tables[i].write(json);
    json += ']';
  }
  // Cleared so a json_slot call made outside a report writes every field.
  slot_fields.clear();
  json += '}';
  return json;
}

void report_unsaved_scores(const uint8_t *flag) {
  unsaved_scores = flag;
}
