/*
 * Checks the game state report from game_state_json: each object kind's tables appear under their
 * own keys with their current slot values, and a set of asked-for keys filters the report. A plain
 * name keeps that top-level key, and a TABLE.FIELD name keeps the table with every slot cut down
 * to the named fields. The expected reports are built from the unfiltered one with nlohmann::json,
 * so these tests check the filtering rather than any particular values.
 */
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "objects/bombers.h"
#include "objects/enemy_jets.h"
#include "objects/flak_guns.h"
#include "objects/head_of_doom.h"
#include "objects/home_base.h"
#include "objects/launchers.h"
#include "objects/objects_test.h"
#include "objects/oil_tankers.h"
#include "objects/quarters.h"
#include "objects/soldiers.h"
#include "objects/space.h"
#include "objects/spores.h"
#include "objects/tanks.h"
#include "objects/trees.h"
#include "world/state_report.h"

namespace {

using StateTablesTest = ObjectsTest;

// Each kind's setup puts its tables into the state capture, and the capture
// shows what the slots hold when it is written, not when they were reported.
// The two shell tables share one record, so a mix-up shows only in the values.
TEST_F(StateTablesTest, EachKindsTablesShowItsSlotsAsTheyAreNow) {
  struct TableCase {
    void (*set_up)();
    void (*change)();
    const char *expected;
  };
  // Each change writes a distinct value from 4001 up into a first slot, so a match can come only
  // from the table named in the expected text, which ends at the first field so the fields after
  // it may hold anything.
  const TableCase cases[] = {
      {clear_ground_blasts, [] { g_ground_blasts[0].active = 4001; },
       "\"ground_blasts\":[{\"active\":4001,"},
      {clear_debris, [] { g_debris[0].active = 4002; }, "\"debris\":[{\"active\":4002,"},
      {init_bombers, [] { g_bombers[0].x = 4003; }, "\"bombers\":[{\"x\":4003,"},
      {init_bombers, [] { g_bombs[0].x = 4004; }, "\"bombs\":[{\"x\":4004,"},
      {init_tanks, [] { g_tanks[0].x = 4005; }, "\"tanks\":[{\"x\":4005,"},
      {init_tanks, [] { g_tank_shells[0].x = 4006; }, "\"tank_shells\":[{\"x\":4006,"},
      {init_flak_guns, [] { g_flak_guns[0].x = 4007; }, "\"flak_guns\":[{\"x\":4007,"},
      {init_flak_guns, [] { g_flak_shells[0].x = 4008; }, "\"flak_shells\":[{\"x\":4008,"},
      {init_home_base, [] { g_hangar_x = 4009; }, "\"home_base\":[{\"hangar_x\":4009,"},
      {init_home_base, [] { g_target_indicator_image = 2; },
       "\"target_indicator\":[{\"image\":2}]"},
      {init_quarters, [] { g_quarters.x = 4010; }, "\"quarters\":[{\"x\":4010,"},
      {init_quarters, [] { g_hostage.x = 4011; }, "\"hostage_x\":4011,"},
      {init_trees, [] { g_trees[0].x = 4012; }, "\"trees\":[{\"x\":4012,"},
      {init_oil_tankers, [] { g_oil_tankers[0].tank_x = 4013; },
       "\"oil_tankers\":[{\"tank_x\":4013,"},
      {init_head_of_doom, [] { g_head_of_doom.x = 4014; }, "\"head_of_doom\":[{\"x\":4014,"},
      {init_spores, [] { g_spores[0].x = 4015; }, "\"spores\":[{\"x\":4015,"},
      {init_enemy_jets, [] { g_enemy_jets[0].x = 4016; }, "\"enemy_jets\":[{\"x\":4016,"},
      {init_soldiers, [] { g_soldiers[0].x = 4017; }, "\"soldiers\":[{\"x\":4017,"},
      {init_launchers, [] { g_launchers[0].x = 4018; }, "\"launchers\":[{\"x\":4018,"},
      {init_launchers, [] { g_rockets[0].x = 4019; }, "\"rockets\":[{\"x\":4019,"},
      // Any one of the space kinds reports the whole scene.
      {init_saucers, [] { g_stars[0].x = 4020; }, "\"stars\":[{\"x\":4020,"},
      {init_stars,
       [] {
         // The whole record is set because active comes before x in the expected text and must
         // read 1.
         g_asteroids[0] = Asteroid{1, 4021, 0, 0, 0};
       },
       "\"asteroids\":[{\"active\":1,\"x\":4021,"},
      {init_asteroids, [] { g_saucers[0].x = 4022; }, "\"saucers\":[{\"x\":4022,"},
  };
  for (const TableCase &c : cases) {
    // The setup runs before the change so init cannot overwrite it, and the report is written only
    // after the change.
    c.set_up();
    c.change();
    EXPECT_NE(game_state_json().find(c.expected), std::string::npos) << c.expected;
  }
  const std::string json = game_state_json();
  // The space tables appear in the order stars, asteroids, saucers.
  EXPECT_LT(json.find("\"stars\":["), json.find("\"asteroids\":["));
  EXPECT_LT(json.find("\"asteroids\":["), json.find("\"saucers\":["));
}

// A report of a few keys is the whole report with the others left out,
// whichever kind of key comes first.
TEST_F(StateTablesTest, AReportOfSomeKeysIsTheWholeOneWithTheRestLeftOut) {
  init_saucers();
  init_enemy_jets();
  const nlohmann::json whole = nlohmann::json::parse(game_state_json());
  // The empty set must give an empty object, and a name that matches nothing, such as
  // nothing_of_that_name, is dropped without error.
  const std::set<std::string> keys[] = {
      {},
      {"screen", "mission", "jets", "score", "targets_left", "enable", "saucers", "enemy_jets"},
      {"saucers"},
      {"shots", "wreck", "frame"},
      {"smoke", "nothing_of_that_name"},
  };
  for (const std::set<std::string> &only : keys) {
    nlohmann::json expected = nlohmann::json::object();
    // Filtering the whole report key by key gives exactly what the filtered report must equal.
    for (const auto &[key, value] : whole.items())
      if (only.count(key))
        expected[key] = value;
    EXPECT_EQ(nlohmann::json::parse(game_state_json(&only)), expected) << expected.dump();
  }
}

// "TABLE.FIELD" keeps the table with only those fields in every slot; a
// table asked for whole as well stays whole.
TEST_F(StateTablesTest, ATableAskedForByFieldsKeepsOnlyThoseInEachSlot) {
  init_saucers();
  init_enemy_jets();
  // Slot 1 is given values of its own so the field filter is seen to keep each slot's current
  // values.
  g_enemy_jets[1].active = 1;
  g_enemy_jets[1].x = 77;
  const nlohmann::json whole = nlohmann::json::parse(game_state_json());
  // saucers is asked for both whole and by field, and the whole request wins; smoke.life keeps
  // smoke with only its life field, and score is a plain key.
  const std::set<std::string> only = {"enemy_jets.active", "enemy_jets.x", "saucers.anim",
                                      "saucers",           "smoke.life",   "score"};
  nlohmann::json expected = {{"score", whole["score"]}, {"saucers", whole["saucers"]}};
  const std::map<std::string, std::vector<std::string>> fields = {{"enemy_jets", {"active", "x"}},
                                                                  {"smoke", {"life"}}};
  for (const auto &[table, kept_fields] : fields) {
    expected[table] = nlohmann::json::array();
    for (const nlohmann::json &slot : whole[table]) {
      nlohmann::json kept = nlohmann::json::object();
      for (const std::string &field : kept_fields)
        kept[field] = slot[field];
      expected[table].push_back(kept);
    }
  }
  const nlohmann::json asked = nlohmann::json::parse(game_state_json(&only));
  EXPECT_EQ(asked, expected);
  EXPECT_EQ(asked["enemy_jets"][1], (nlohmann::json{{"active", 1}, {"x", 77}}));
}

} // namespace
