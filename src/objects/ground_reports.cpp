// Slot tables for the state capture, one object per slot with the fields in
// snake case; a single object is an array of one.
#include "objects/ground_reports.h"

#include "world/game_state.h"
#include "world/state_report.h"

namespace {

void write_shells(std::string &json, std::span<const Shell> shells) {
  for (const Shell &s : shells)
    json_slot(json, {{"x", s.x}, {"y", s.y}, {"dx", s.dx}, {"vy", s.vy}, {"active", s.active}});
}

} // namespace

void report_explosions(std::span<const GroundBlast> blasts, std::span<const Fragment> debris) {
  add_state_table("ground_blasts", [blasts](std::string &json) {
    for (const GroundBlast &b : blasts)
      json_slot(json, {{"active", b.active}, {"x", b.x}, {"phase", b.phase}});
  });
  add_state_table("debris", [debris](std::string &json) {
    for (const Fragment &f : debris)
      json_slot(json, {{"active", f.active},
                       {"x", f.x},
                       {"y", f.y},
                       {"dx", f.dx},
                       {"vy", f.vy},
                       {"image", f.image}});
  });
}

void report_bombers(std::span<const Bomber> bombers, std::span<const Bomb> bombs) {
  add_state_table("bombers", [bombers](std::string &json) {
    for (const Bomber &b : bombers)
      json_slot(json, {{"x", b.x},
                       {"y", b.y},
                       {"dx", b.dx},
                       {"fall", b.fall},
                       {"flying", b.flying},
                       {"image", b.image},
                       {"falling", b.falling}});
  });
  add_state_table("bombs", [bombs](std::string &json) {
    for (const Bomb &b : bombs)
      json_slot(json, {{"x", b.x},
                       {"y", b.y},
                       {"dx", b.dx},
                       {"vy", b.vy},
                       {"active", b.active},
                       {"image", b.image}});
  });
}

void report_tanks(std::span<const Tank> tanks, std::span<const Shell> shells) {
  add_state_table("tanks", [tanks](std::string &json) {
    for (const Tank &t : tanks)
      json_slot(json,
                {{"x", t.x}, {"y", t.y}, {"dx", t.dx}, {"active", t.active}, {"image", t.image}});
  });
  add_state_table("tank_shells", [shells](std::string &json) { write_shells(json, shells); });
}

void report_flak_guns(std::span<const FlakGun> guns, std::span<const Shell> shells) {
  add_state_table("flak_guns", [guns](std::string &json) {
    for (const FlakGun &f : guns)
      json_slot(json, {{"x", f.x}, {"active", f.active}});
  });
  add_state_table("flak_shells", [shells](std::string &json) { write_shells(json, shells); });
}

void report_home_base(const int16_t &hangar_x, const uint16_t &target_indicator_image) {
  add_state_table("home_base", [&hangar_x](std::string &json) {
    json_slot(json, {{"hangar_x", hangar_x}, {"runway_x", g.runway_x}});
  });
  add_state_table("target_indicator", [&target_indicator_image](std::string &json) {
    json_slot(json, {{"image", target_indicator_image}});
  });
}

void report_quarters(const Quarters &quarters, const Hostage &hostage) {
  add_state_table("quarters", [&quarters, &hostage](std::string &json) {
    json_slot(json, {{"x", quarters.x},
                     {"destroyed", quarters.destroyed},
                     {"rescued", quarters.rescued},
                     {"hostage_x", hostage.x},
                     {"hostage_y", hostage.y},
                     {"hostage_dx", hostage.dx},
                     {"hostage_active", hostage.active},
                     {"hostage_anim", hostage.anim}});
  });
}

void report_trees(std::span<const Tree> trees) {
  add_state_table("trees", [trees](std::string &json) {
    for (const Tree &t : trees)
      json_slot(json, {{"x", t.x}, {"variant", t.variant}});
  });
}
