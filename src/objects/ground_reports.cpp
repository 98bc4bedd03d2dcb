// Slot tables for the state capture, one object per slot with the fields in
// snake case; a single object is an array of one.
#include "objects/ground_reports.h"

#include "objects/bombers.h"
#include "objects/explosions.h"
#include "objects/flak_guns.h"
#include "objects/home_base.h"
#include "objects/quarters.h"
#include "objects/tanks.h"
#include "objects/trees.h"
#include "world/game_state.h"
#include "world/state_report.h"

namespace {

// Every element of g_ground_blasts goes to json_slot in array order, inactive ones included,
// because the loop has no filter; slot positions therefore match array indices.
void write_ground_blasts(std::string &json) {
  for (const GroundBlast &b : g_ground_blasts)
    json_slot(json, {{"active", b.active}, {"x", b.x}, {"phase", b.phase}});
}

void write_debris(std::string &json) {
  for (const Fragment &f : g_debris)
    json_slot(json, {{"active", f.active},
                     {"x", f.x},
                     {"y", f.y},
                     {"dx", f.dx},
                     {"vy", f.vy},
                     {"image", f.image}});
}

// Bomber slots have no active field; their flying and falling flags are written instead, next to
// position, speeds and image.
void write_bombers(std::string &json) {
  for (const Bomber &b : g_bombers)
    json_slot(json, {{"x", b.x},
                     {"y", b.y},
                     {"dx", b.dx},
                     {"fall", b.fall},
                     {"flying", b.flying},
                     {"image", b.image},
                     {"falling", b.falling}});
}

void write_bombs(std::string &json) {
  for (const Bomb &b : g_bombs)
    json_slot(json, {{"x", b.x},
                     {"y", b.y},
                     {"dx", b.dx},
                     {"vy", b.vy},
                     {"active", b.active},
                     {"image", b.image}});
}

void write_tanks(std::string &json) {
  for (const Tank &t : g_tanks)
    json_slot(json,
              {{"x", t.x}, {"y", t.y}, {"dx", t.dx}, {"active", t.active}, {"image", t.image}});
}

void write_tank_shells(std::string &json) {
  for (const Shell &s : g_tank_shells)
    json_slot(json, {{"x", s.x}, {"y", s.y}, {"dx", s.dx}, {"vy", s.vy}, {"active", s.active}});
}

void write_flak_guns(std::string &json) {
  for (const FlakGun &f : g_flak_guns)
    json_slot(json, {{"x", f.x}, {"active", f.active}});
}

void write_flak_shells(std::string &json) {
  for (const Shell &s : g_flak_shells)
    json_slot(json, {{"x", s.x}, {"y", s.y}, {"dx", s.dx}, {"vy", s.vy}, {"active", s.active}});
}

// One slot holding two values from different homes: the hangar x is this module's global, while
// the runway x lives in the game state g.
void write_home_base(std::string &json) {
  json_slot(json, {{"hangar_x", g_hangar_x}, {"runway_x", g.runway_x}});
}

void write_target_indicator(std::string &json) {
  json_slot(json, {{"image", g_target_indicator_image}});
}

// The quarters and the hostage share a single slot, with the hostage fields prefixed hostage_, so
// the table stays an array of one.
void write_quarters(std::string &json) {
  json_slot(json, {{"x", g_quarters.x},
                   {"destroyed", g_quarters.destroyed},
                   {"rescued", g_quarters.rescued},
                   {"hostage_x", g_hostage.x},
                   {"hostage_y", g_hostage.y},
                   {"hostage_dx", g_hostage.dx},
                   {"hostage_active", g_hostage.active},
                   {"hostage_anim", g_hostage.anim}});
}

void write_trees(std::string &json) {
  for (const Tree &t : g_trees)
    json_slot(json, {{"x", t.x}, {"variant", t.variant}});
}

} // namespace

// Registers each writer under its table name. The writers read the global tables only when they
// are called, so each capture shows the values at that moment.
void report_explosions() {
  add_state_table("ground_blasts", write_ground_blasts);
  add_state_table("debris", write_debris);
}

void report_bombers() {
  add_state_table("bombers", write_bombers);
  add_state_table("bombs", write_bombs);
}

void report_tanks() {
  add_state_table("tanks", write_tanks);
  add_state_table("tank_shells", write_tank_shells);
}

void report_flak_guns() {
  add_state_table("flak_guns", write_flak_guns);
  add_state_table("flak_shells", write_flak_shells);
}

// The home base and the target indicator become two separate one-slot tables, even though both
// come from home_base.cpp.
void report_home_base() {
  add_state_table("home_base", write_home_base);
  add_state_table("target_indicator", write_target_indicator);
}

void report_quarters() {
  add_state_table("quarters", write_quarters);
}

void report_trees() {
  add_state_table("trees", write_trees);
}
