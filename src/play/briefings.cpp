// The four mission briefings: text, picture, frame, the count of targets
// already destroyed, and the kinds that fly in the mission.
#include "display/build.h"
#include "display/display.h"
#include "display/text.h"
#include "objects/bomber_art.h"
#include "objects/head_of_doom_art.h"
#include "objects/oil_tanker_art.h"
#include "objects/quarters_art.h"
#include "play/missions.h"
#include "play/object_set.h"
#include "world/game_state.h"
#include "world/screens.h"

namespace {

// Hercules pictures and frames sit 20 units further right.
int16_t picture_x(int16_t x) {
  return int16_t(x + h(0, 20));
}

void draw_picture(const Sprite &sprite, uint8_t colour, int16_t x, int16_t y) {
  // The sprite is drawn in the colour set here.
  set_draw_colour(colour);
  draw_sprite(sprite, picture_x(x), y);
}

void draw_frame(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  set_draw_colour(2);
  // Both corners take the same shift as the picture, so the frame stays around it.
  draw_rectangle(picture_x(left), top, picture_x(right), bottom);
}

// Targets left is set only when it is 0, so a briefing after a lost jet keeps
// the count of those already destroyed.
void start_count(uint16_t targets) {
  if (g.targets_left == 0)
    g.targets_left = targets;
}

void draw_count_label(int16_t column, const char *label, uint16_t targets) {
  set_text_position(column, 145);
  draw_text_large(label);
  // The label uses the caller's colour, 2 in every briefing, and the number uses colour 3.
  set_draw_colour(3);
  // The number is the count destroyed so far. For example, 3 targets with 1 left shows 2.
  draw_number2_large(uint8_t(targets - g.targets_left));
}

void brief_bombers() {
  set_draw_colour(2);
  set_text_position(0, 40);
  draw_text_large("  SEEK OUT AND DESTROY 3\r  BOMBERS");
  draw_picture(kBomberImages[0], 2, 137, 100);
  draw_frame(127, 90, 191, 124);
  start_count(3);
  draw_count_label(10, "BOMBERS DESTROYED ", 3);
  turn_on(g.enable.enemy_jets);
  turn_on(g.enable.bombers);
  turn_on(g.enable.tanks);
  turn_on(g.enable.home_base);
  turn_on(g.enable.target_indicator);
  turn_on(g.enable.trees);
}

void brief_oil_tankers() {
  // The jets round runs only on a fresh arrival with targets_left at 0, not after a lost jet, and
  // only at 1000 points or more. The briefing is drawn after the round returns.
  if (g.score >= 1000 && g.targets_left == 0)
    jets_bonus_round();
  set_draw_colour(2);
  set_text_position(0, 40);
  centre_text_large("DESTROY 3 OIL TANKERS");
  draw_picture(kOilTankSprite[0], 6, 147, 80);
  draw_frame(137, 70, 181, 114);
  start_count(3);
  // Column 9 or 14, picked by h.
  draw_count_label(h(9, 14), "TANKERS DESTROYED ", 3);
  turn_on(g.enable.enemy_jets);
  turn_on(g.enable.tanks);
  turn_on(g.enable.oil_tankers);
  turn_on(g.enable.flak_guns);
  turn_on(g.enable.home_base);
  turn_on(g.enable.trees);
  turn_on(g.enable.target_indicator);
}

void brief_head_of_doom() {
  // The same rule as the jets round, with a threshold of 4000 points.
  if (g.score >= 4000 && g.targets_left == 0)
    saucers_bonus_round();
  set_draw_colour(2);
  set_text_position(0, 40);
  centre_text_large("DESTROY THE HEAD OF DOOM");
  draw_picture(kHeadImages[0], 12, 149, 80);
  draw_frame(137, 70, 181, 111);
  start_count(1);
  // The saucer round leaves the saucers' flag on.
  disable_all_kinds();
  turn_on(g.enable.head_of_doom);
  turn_on(g.enable.spores);
  turn_on(g.enable.soldiers);
  turn_on(g.enable.launchers);
  turn_on(g.enable.home_base);
  turn_on(g.enable.target_indicator);
  turn_on(g.enable.trees);
}

void brief_hostage() {
  set_draw_colour(2);
  set_text_position(0, 40);
  centre_text_small("RESCUE HOSTAGE FROM ENEMY QUARTERS");
  draw_picture(kQuartersImages[0], 11, 149, 80);
  draw_frame(121, 70, 197, 105);
  start_count(1);
  // All flags are cleared first, so only the kinds listed here fly, saucers among them.
  disable_all_kinds();
  turn_on(g.enable.launchers);
  turn_on(g.enable.home_base);
  turn_on(g.enable.target_indicator);
  turn_on(g.enable.trees);
  turn_on(g.enable.quarters);
  turn_on(g.enable.soldiers);
  turn_on(g.enable.flak_guns);
  turn_on(g.enable.tanks);
  turn_on(g.enable.saucers);
}

} // namespace

void brief_mission() {
  // This is set before any bonus round; the round sets its own screen and puts briefing back when
  // it ends.
  g_screen = Screen::briefing;
  // A mission outside 1 to 4 draws nothing and enables no kind.
  switch (g.mission) {
  case 1:
    brief_bombers();
    break;
  case 2:
    brief_oil_tankers();
    break;
  case 3:
    brief_head_of_doom();
    break;
  case 4:
    brief_hostage();
    break;
  }
}
