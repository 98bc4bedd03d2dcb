// Slot tables for the state capture, one object per slot with the fields in
// snake case; the single head of doom is an array of one.
#include "objects/world_reports.h"

#include "world/state_report.h"

// The lambda keeps the span, a view of the slot table, so each capture reads the slots as they are
// then; the table has to outlive every capture.
void report_oil_tankers(std::span<const OilTanker> tankers) {
  add_state_table("oil_tankers", [tankers](std::string &json) {
    // Every slot is written, free or not, so the table always has one entry per slot.
    for (const OilTanker &t : tankers)
      json_slot(json, {{"tank_x", t.tank_x},
                       {"tank_active", t.tank_active},
                       {"hits_left", t.hits_left},
                       {"derrick_x", t.derrick_x},
                       {"derrick_active", t.derrick_active}});
  });
}

void report_head_of_doom(const HeadOfDoom &head) {
  // The head is captured by reference and written as one slot, which makes an array of one.
  add_state_table("head_of_doom", [&head](std::string &json) {
    json_slot(json, {{"x", head.x},
                     {"y", head.y},
                     {"dx", head.dx},
                     {"vy", head.vy},
                     {"active", head.active},
                     {"hits", head.hits}});
  });
}

// image_step is kept alongside image, so a capture shows which way the ring is turning.
void report_spores(std::span<const Spore> spores) {
  add_state_table("spores", [spores](std::string &json) {
    for (const Spore &s : spores)
      json_slot(json, {{"x", s.x},
                       {"y", s.y},
                       {"dx", s.dx},
                       {"dy", s.dy},
                       {"active", s.active},
                       {"image", s.image},
                       {"image_step", s.image_step}});
  });
}

// Enemy jets are reported in the same way, one slot each, with their image and active flags.
void report_enemy_jets(std::span<const EnemyJet> jets) {
  add_state_table("enemy_jets", [jets](std::string &json) {
    for (const EnemyJet &j : jets)
      json_slot(json, {{"x", j.x},
                       {"y", j.y},
                       {"dx", j.dx},
                       {"dy", j.dy},
                       {"image", j.image},
                       {"active", j.active}});
  });
}

// Saucers are set up at every reset, stars and asteroids only for the saucer
// bonus round; all three tables are reported from whichever comes first.
void report_space(std::span<const Star> stars, std::span<const Asteroid> asteroids,
                  std::span<const Saucer> saucers) {
  // One call adds three separate tables, each lambda holding only its own span.
  add_state_table("stars", [stars](std::string &json) {
    for (const Star &s : stars)
      json_slot(json, {{"x", s.x}, {"y", s.y}});
  });
  add_state_table("asteroids", [asteroids](std::string &json) {
    for (const Asteroid &a : asteroids)
      json_slot(
          json,
          {{"active", a.active}, {"x", a.x}, {"y", a.y}, {"dx", a.dx}, {"variant", a.variant}});
  });
  // Saucers list anim next to the rest, the value their image is worked out from.
  add_state_table("saucers", [saucers](std::string &json) {
    for (const Saucer &s : saucers)
      json_slot(json,
                {{"x", s.x}, {"y", s.y}, {"dx", s.dx}, {"active", s.active}, {"anim", s.anim}});
  });
}

// airborne is reported next to vy, so a capture shows whether vy is in use.
void report_soldiers(std::span<const Soldier> soldiers) {
  add_state_table("soldiers", [soldiers](std::string &json) {
    for (const Soldier &s : soldiers)
      json_slot(json, {{"x", s.x},
                       {"y", s.y},
                       {"dx", s.dx},
                       {"vy", s.vy},
                       {"active", s.active},
                       {"anim", s.anim},
                       {"airborne", s.airborne}});
  });
}

// Launchers and their rockets come in as two tables from the one call.
void report_launchers(std::span<const Launcher> launchers, std::span<const Rocket> rockets) {
  add_state_table("launchers", [launchers](std::string &json) {
    for (const Launcher &l : launchers)
      json_slot(json, {{"x", l.x}, {"active", l.active}});
  });
  // Rockets include the flame field along with position, speed and active.
  add_state_table("rockets", [rockets](std::string &json) {
    for (const Rocket &r : rockets)
      json_slot(json, {{"x", r.x},
                       {"y", r.y},
                       {"dx", r.dx},
                       {"vy", r.vy},
                       {"active", r.active},
                       {"flame", r.flame}});
  });
}
