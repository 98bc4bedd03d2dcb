// The enemy quarters of the hostage mission: shot, they release the hostage,
// who walks to the jet when it stands on the ground and boards it.
#include "objects/quarters.h"

#include "display/build.h"
#include "display/display.h"
#include "display/text.h"
#include "objects/ground_reports.h"
#include "objects/objects.h"
#include "objects/quarters_art.h"
#include "sound/effects.h"
#include "world/game_state.h"
#include "world/helpers.h"
#include "world/mission_targets.h"
#include "world/player.h"
#include "world/score.h"

Quarters g_quarters;
Hostage g_hostage;

namespace {
int16_t quarters_row() {
  return v(315, 165);
}
int16_t ground_jet_row() {
  return v(318, 168);
}

// The first draw erases the intact image while destroyed is still 0. The last draw, after
// destroyed is set, shows the ruin. Blasts land at x-10, x and x+10, and the hostage starts from
// the quarters' x.
void destroy_quarters() {
  const int16_t x = g_quarters.x;
  draw_quarters();
  play_explosion();
  spawn_ground_blast(x);
  spawn_ground_blast(int16_t(x + 10));
  spawn_ground_blast(int16_t(x - 10));
  for (int burst = 0; burst < 3; ++burst)
    spawn_debris(int16_t(x + 7), quarters_row());
  add_score(200);
  g_quarters.destroyed = 0xFF;
  g_hostage.active = kAllOnes;
  g_hostage.x = x;
  start_hostage();
  draw_quarters();
}

// draw_hostage does not check active, so this draw erases the hostage once it has boarded. The new
// message then replaces the message line.
void board_hostage() {
  g_hostage.active = 0;
  draw_hostage();
  g_quarters.rescued = 0xFF;
  clear_message_line();
  set_draw_colour(3);
  set_text_position(0, v(345, 195));
  centre_text_small("RETURN HOSTAGE TO HOME BASE");
}
} // namespace

void draw_quarters() {
  if (g_quarters.x < 0 || g_quarters.x > h(291, 331))
    return;
  set_draw_colour(11);
  // Image 1 is shown for any nonzero destroyed, and image 0 while the quarters stand.
  draw_sprite(kQuartersImages[g_quarters.destroyed ? 1 : 0], g_quarters.x, quarters_row());
}

void draw_hostage() {
  if (g_hostage.x < 0 || g_hostage.x > h(315, 355))
    return;
  set_draw_colour(15);
  // anim 0 to 5 gives images 0 to 2 for walking right, and anim 6 to 11 gives images 3 to 5 for
  // walking left.
  draw_sprite(kHostageImages[g_hostage.anim / 2], g_hostage.x, g_hostage.y);
}

void init_quarters() {
  report_quarters();
  if (!g.enable.quarters)
    return;
  g_quarters.x = random_world_x();
  draw_quarters();
  g_quarters.destroyed = 0;
  g_hostage.active = 0;
  g_quarters.rescued = 0;
}

void update_quarters() {
  if (!g.enable.quarters)
    return;
  if (g.scroll_speed != 0) {
    draw_quarters();
    g_quarters.x = length_wrap(g_quarters.x - g.scroll_speed);
    draw_quarters();
  }
  // Destroyed quarters are never hit again. In the frame they fall, the early return skips the
  // indicator and the hostage until the next frame.
  if (!g_quarters.destroyed && hits_player_shot(g_quarters.x, quarters_row(), 28, 15)) {
    destroy_quarters();
    return;
  }
  // Before the rescue the indicator points at the quarters; after it, at the runway. A mission
  // target is counted in every frame the jet sits landed on the runway.
  if (!g_quarters.rescued) {
    point_target_indicator(g_quarters.x);
  } else {
    point_target_indicator(g.runway_x);
    if (landed_on_runway())
      count_mission_target();
  }
  if (g_hostage.active)
    update_hostage();
}

void start_hostage() {
  g_hostage.y = v(322, 172);
  g_hostage.anim = 0;
  g_hostage.dx = 1;
  // Bit 7 of a random word sends the hostage left about half the time, starting from anim 6, the
  // first left frame.
  if (random_word() & 0x80) {
    g_hostage.anim = 6;
    g_hostage.dx = -1;
  }
  draw_hostage();
}

void update_hostage() {
  draw_hostage();
  g_hostage.x = end_wrap(g_hostage.x + g_hostage.dx - g.scroll_speed);
  // The counter runs on with the old direction; a turn shows up when it wraps.
  ++g_hostage.anim;
  // A hostage walking left at anim 8 that turns right steps to 9, which is at least 6, so it
  // resets to 0 at once. One turning left at anim 3 counts on through 4 and 5 into the left range
  // at 6.
  if (g_hostage.dx == 1) {
    if (g_hostage.anim >= 6)
      g_hostage.anim = 0;
  } else if (g_hostage.anim >= 12) {
    g_hostage.anim = 6;
  }
  draw_hostage();
  if (!g.player_alive)
    return;
  // While the jet is at its ground row, the hostage heads toward it: right when its x is below the
  // jet's x, left otherwise.
  if (g.player_y == ground_jet_row()) {
    g_hostage.dx = 1;
    if (g_hostage.x >= g.player_x)
      g_hostage.dx = -1;
  }
  // Boarding needs scrolling stopped, the jet on its ground row and the hostage's 8 by 8 box
  // touching the jet.
  if (g.scroll_speed == 0 && g.player_y == ground_jet_row() &&
      hits_player(g_hostage.x, g_hostage.y, 8, 8))
    board_hostage();
}
