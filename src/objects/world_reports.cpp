// Slot tables for the state capture, one object per slot with the fields in
// snake case; the single head of doom is an array of one.
#include "objects/world_reports.h"

#include "objects/enemy_jets.h"
#include "objects/head_of_doom.h"
#include "objects/launchers.h"
#include "objects/oil_tankers.h"
#include "objects/soldiers.h"
#include "objects/space.h"
#include "objects/spores.h"
#include "world/state_report.h"

namespace {

void write_oil_tankers(std::string &json) {
  for (const OilTanker &t : g_oil_tankers)
    json_slot(json, {{"tank_x", t.tank_x},
                     {"tank_active", t.tank_active},
                     {"hits_left", t.hits_left},
                     {"derrick_x", t.derrick_x},
                     {"derrick_active", t.derrick_active}});
}

void write_head_of_doom(std::string &json) {
  const HeadOfDoom &head = g_head_of_doom;
  json_slot(json, {{"x", head.x},
                   {"y", head.y},
                   {"dx", head.dx},
                   {"vy", head.vy},
                   {"active", head.active},
                   {"hits", head.hits}});
}

void write_spores(std::string &json) {
  for (const Spore &s : g_spores)
    json_slot(json, {{"x", s.x},
                     {"y", s.y},
                     {"dx", s.dx},
                     {"dy", s.dy},
                     {"active", s.active},
                     {"image", s.image},
                     {"image_step", s.image_step}});
}

void write_enemy_jets(std::string &json) {
  for (const EnemyJet &j : g_enemy_jets)
    json_slot(json, {{"x", j.x},
                     {"y", j.y},
                     {"dx", j.dx},
                     {"dy", j.dy},
                     {"image", j.image},
                     {"active", j.active}});
}

void write_stars(std::string &json) {
  for (const Star &s : g_stars)
    json_slot(json, {{"x", s.x}, {"y", s.y}});
}

void write_asteroids(std::string &json) {
  for (const Asteroid &a : g_asteroids)
    json_slot(json,
              {{"active", a.active}, {"x", a.x}, {"y", a.y}, {"dx", a.dx}, {"variant", a.variant}});
}

void write_saucers(std::string &json) {
  for (const Saucer &s : g_saucers)
    json_slot(json, {{"x", s.x}, {"y", s.y}, {"dx", s.dx}, {"active", s.active}, {"anim", s.anim}});
}

void write_soldiers(std::string &json) {
  for (const Soldier &s : g_soldiers)
    json_slot(json, {{"x", s.x},
                     {"y", s.y},
                     {"dx", s.dx},
                     {"vy", s.vy},
                     {"active", s.active},
                     {"anim", s.anim},
                     {"airborne", s.airborne}});
}

void write_launchers(std::string &json) {
  for (const Launcher &l : g_launchers)
    json_slot(json, {{"x", l.x}, {"active", l.active}});
}

void write_rockets(std::string &json) {
  for (const Rocket &r : g_rockets)
    json_slot(json, {{"x", r.x},
                     {"y", r.y},
                     {"dx", r.dx},
                     {"vy", r.vy},
                     {"active", r.active},
                     {"flame", r.flame}});
}

} // namespace

void report_oil_tankers() {
  add_state_table("oil_tankers", write_oil_tankers);
}

void report_head_of_doom() {
  add_state_table("head_of_doom", write_head_of_doom);
}

void report_spores() {
  add_state_table("spores", write_spores);
}

void report_enemy_jets() {
  add_state_table("enemy_jets", write_enemy_jets);
}

// Saucers are set up at every reset, stars and asteroids only for the saucer
// bonus round; all three tables are reported from whichever comes first.
void report_space() {
  add_state_table("stars", write_stars);
  add_state_table("asteroids", write_asteroids);
  add_state_table("saucers", write_saucers);
}

void report_soldiers() {
  add_state_table("soldiers", write_soldiers);
}

void report_launchers() {
  add_state_table("launchers", write_launchers);
  add_state_table("rockets", write_rockets);
}
