// The head of doom bounces across the world, sheds spores, breaks a little
// with every hit and falls apart at the fifth.
#include "objects/head_of_doom.h"

#include "display/build.h"
#include "display/display.h"
#include "objects/head_of_doom_art.h"
#include "objects/objects.h"
#include "objects/world_reports.h"
#include "sound/effects.h"
#include "world/game_state.h"
#include "world/helpers.h"
#include "world/mission_targets.h"
#include "world/player.h"
#include "world/score.h"

HeadOfDoom g_head_of_doom;

namespace {

constexpr int16_t kBoxW = 20, kBoxH = 21;
constexpr uint16_t kHitsToDestroy = 5;

// Row at which the head bounces; it is also the upper bound for its random starting row in
// init_head_of_doom.
int16_t bounce_floor() {
  return v(309, 159);
}

// The image depends on hits, so the head is drawn, hits is incremented, and it is drawn again.
// This swaps the image for the next damaged one. At the fifth hit, active is cleared and one more
// draw removes the head. Three more debris bursts, 500 points and a mission count follow.
void take_hit() {
  HeadOfDoom &head = g_head_of_doom;
  draw_head_of_doom();
  head.hits = uint16_t(head.hits + 1);
  draw_head_of_doom();
  play_explosion();
  spawn_debris(int16_t(head.x + 10), int16_t(head.y + 10));
  if (head.hits != kHitsToDestroy)
    return;
  head.active = 0;
  draw_head_of_doom();
  for (int burst = 0; burst < 3; ++burst)
    spawn_debris(int16_t(head.x + 10), int16_t(head.y + 10));
  add_score(500);
  count_mission_target();
  play_explosion();
}

} // namespace

void draw_head_of_doom() {
  const HeadOfDoom &head = g_head_of_doom;
  if (head.x < 0 || head.x > h(299, 339))
    return;
  set_draw_colour(12);
  draw_sprite(kHeadImages[head.hits], head.x, head.y);
}

void init_head_of_doom() {
  report_head_of_doom();
  HeadOfDoom &head = g_head_of_doom;
  head.active = kAllOnes;
  head.x = random_world_x();
  head.dx = random_range(-15, 15);
  head.y = random_range(20, bounce_floor());
  head.vy = 0;
  head.hits = 0;
}

void update_head_of_doom() {
  HeadOfDoom &head = g_head_of_doom;
  if (!g.enable.head_of_doom || !head.active)
    return;
  draw_head_of_doom();
  int x = head.x + head.dx - g.scroll_speed;
  // vy counts half rows and is read before the +1, so vy -20 moves up 10 rows. The shift rounds
  // toward minus infinity, so vy -5 moves up 3 rows.
  head.y = int16_t(head.y + (head.vy >> 1));
  head.vy = int16_t(head.vy + 1);
  head.x = length_wrap(x);
  // On landing, y is clamped to the floor and the head gets a new upward speed and drift. The
  // crash sound plays only when the head is on screen.
  if (head.y >= bounce_floor()) {
    head.vy = random_range(v(-32, -20), -5);
    head.y = bounce_floor();
    head.dx = random_range(-15, 15);
    if (on_screen(head.x))
      play_crash();
  }
  draw_head_of_doom();
  if (hits_player_shot(head.x, head.y, kBoxW, kBoxH))
    take_hit();
  // These run in the frame of the fifth hit too.
  if (hits_player(head.x, head.y, kBoxW, kBoxH))
    g.player_hit = kAllOnes;
  // Roughly 2 frames in 256 shed a spore at the head's position.
  if ((random_word() & 0xFF) < 2)
    spawn_spore(head.x, head.y);
  point_target_indicator(head.x);
}
