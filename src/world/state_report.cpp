#include "world/state_report.h"

#include "world/game_state.h"
#include "world/player.h"
#include "world/screens.h"

namespace {

struct StateTable {
  const char *key;
  StateTableWriter write;
};
constexpr int kMaxTables = 32;
StateTable tables[kMaxTables];
int table_count = 0;
const uint8_t *unsaved_scores = nullptr;

void field(std::string &json, const char *name, long value) {
  if (json.back() != '{')
    json += ',';
  json += '"';
  json += name;
  json += "\":";
  json += std::to_string(value);
}

void write_shots(std::string &json) {
  json += ",\"shots\":[";
  bool first = true;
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
  json += ",\"enable\":{";
  std::pair<const char *, uint8_t> flags[] = {
      {"tanks", e.tanks},           {"bombers", e.bombers},
      {"enemy_jets", e.enemy_jets}, {"oil_tankers", e.oil_tankers},
      {"flak_guns", e.flak_guns},   {"head_of_doom", e.head_of_doom},
      {"spores", e.spores},         {"soldiers", e.soldiers},
      {"saucers", e.saucers},       {"home_base", e.home_base},
      {"launchers", e.launchers},   {"target_indicator", e.target_indicator},
      {"trees", e.trees},           {"quarters", e.quarters},
  };
  for (auto [name, flag] : flags)
    field(json, name, flag != 0 ? 1 : 0);
  json += '}';
}

void write_smoke_and_wreck(std::string &json) {
  json += ",\"smoke\":[";
  for (const SmokePuff &p : g_smoke)
    json_slot(json, {{"active", p.active}, {"x", p.x}, {"y", p.y}, {"life", p.life}});
  json += "],\"wreck\":[";
  for (const WreckPiece &p : g_wreck)
    json_slot(json, {{"x", p.x}, {"y", p.y}, {"dx", p.dx}, {"dy", p.dy}, {"image", p.image}});
  json += ']';
}

} // namespace

void json_slot(std::string &json, std::initializer_list<std::pair<const char *, long>> fields) {
  if (json.back() != '[')
    json += ',';
  json += '{';
  for (auto [name, value] : fields)
    field(json, name, value);
  json += '}';
}

void add_state_table(const char *key, StateTableWriter write) {
  for (int i = 0; i < table_count; ++i)
    if (std::string(tables[i].key) == key) {
      tables[i].write = std::move(write);
      return;
    }
  if (table_count < kMaxTables)
    tables[table_count++] = StateTable{key, std::move(write)};
}

namespace {

// The report's fields before its tables.
void write_summary(std::string &json) {
  field(json, "score", g.score);
  field(json, "high_score", g.high_score);
  field(json, "jets", g.jets);
  field(json, "mission", g.mission);
  field(json, "targets_left", g.targets_left);
  field(json, "scroll_speed", g.scroll_speed);
  field(json, "last_scroll_speed", g.last_scroll_speed);
  field(json, "view_offset", g.view_offset);
  field(json, "player_x", g.player_x);
  field(json, "player_y", g.player_y);
  field(json, "player_alive", g.player_alive);
  field(json, "player_hit", g.player_hit);
  field(json, "player_image", g.player_image);
  field(json, "player_target_x", g.player_target_x);
  field(json, "player_vertical_speed", g.player_vertical_speed);
  field(json, "fall_started", g.fall_started);
  field(json, "explosion", g.explosion);
  field(json, "explosion_countdown", g.explosion_countdown);
  field(json, "key_code", g.key_code);
  field(json, "single_step", g.single_step);
  field(json, "blink_phase", g.blink_phase);
  field(json, "briefing_due", g.briefing_due);
  field(json, "restart", g.restart);
  field(json, "time_remaining", g.time_remaining);
  field(json, "runway_x", g.runway_x);
  field(json, "frame", long(g.frames));
  field(json, "unsaved_scores", unsaved_scores != nullptr ? *unsaved_scores : 0);
  json += ",\"screen\":\"";
  json += screen_name(g_screen);
  json += '"';
}

} // namespace

std::string game_state_summary_json() {
  std::string json = "{";
  write_summary(json);
  json += '}';
  return json;
}

std::string game_state_json() {
  std::string json = "{";
  write_summary(json);
  write_shots(json);
  write_enable(json);
  write_smoke_and_wreck(json);
  for (int i = 0; i < table_count; ++i) {
    json += ",\"";
    json += tables[i].key;
    json += "\":[";
    tables[i].write(json);
    json += ']';
  }
  json += '}';
  return json;
}

void report_unsaved_scores(const uint8_t *flag) {
  unsaved_scores = flag;
}
