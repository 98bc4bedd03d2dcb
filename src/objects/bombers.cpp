// Bombers cruise at fixed heights and drop bombs; a shot bomber falls
// trailing smoke and crashes in three ground blasts.
#include "objects/bombers.h"

#include "display/build.h"
#include "display/display.h"
#include "objects/bomber_art.h"
#include "objects/ground_reports.h"
#include "objects/objects.h"
#include "sound/effects.h"
#include "world/game_state.h"
#include "world/helpers.h"
#include "world/mission_targets.h"
#include "world/player.h"
#include "world/score.h"

Bomber g_bombers[kBomberSlots];
Bomb g_bombs[kBombSlots];

namespace {

constexpr int16_t kBomberBoxW = 48, kBomberBoxH = 14;

// Moves one bomb under gravity: vy grows by 1 each frame and the bomb falls vy >> 2 rows, so vy 0
// to 3 move it 0 rows and 4 to 7 one row. At the ground row it is not drawn again, its x is left
// unwrapped, and a blast starts 12 units to its left.
void step_bomb(int slot) {
  Bomb &bomb = g_bombs[slot];
  draw_bomb(slot);
  int x = bomb.x + bomb.dx - g.scroll_speed;
  bomb.y = int16_t(bomb.y + (bomb.vy >> 2));
  bomb.vy = int16_t(bomb.vy + 1);
  if (bomb.y >= v(327, 177)) {
    bomb.x = int16_t(x);
    bomb.active = 0;
    spawn_ground_blast(int16_t(x - 12));
    // Only the landing can hurt the jet.
    if (hits_player(bomb.x, int16_t(bomb.y - 5), 12, 3))
      g.player_hit = kAllOnes;
    return;
  }
  bomb.x = end_wrap(x);
  draw_bomb(slot);
}

// A shot bomber drops fall / 2 rows a frame: 0, 0, 1, 1, 2 rows for fall 0 to 4. At the ground row
// it stays erased, and three blasts 15 units apart cover its width.
void step_falling_bomber(int slot) {
  Bomber &bomber = g_bombers[slot];
  draw_bomber(slot);
  int x = bomber.x + bomber.dx - g.scroll_speed;
  bomber.y = int16_t(bomber.y + bomber.fall / 2);
  bomber.fall = uint16_t(bomber.fall + 1);
  bomber.x = seam_wrap(x);
  if (bomber.y >= v(316, 166)) {
    bomber.falling = 0;
    spawn_ground_blast(bomber.x);
    spawn_ground_blast(int16_t(bomber.x + 15));
    spawn_ground_blast(int16_t(bomber.x + 30));
    return;
  }
  draw_bomber(slot);
  if (hits_player(bomber.x, bomber.y, kBomberBoxW, kBomberBoxH))
    g.player_hit = kAllOnes;
  spawn_smoke(int16_t(bomber.x + 22), int16_t(bomber.y + 7));
}

void step_flying_bomber(int slot) {
  Bomber &bomber = g_bombers[slot];
  draw_bomber(slot);
  bomber.x = seam_wrap(bomber.x + bomber.dx - g.scroll_speed);
  draw_bomber(slot);
  if (hits_player_shot(bomber.x, bomber.y, kBomberBoxW, kBomberBoxH)) {
    // Left drawn: the first falling step erases it.
    bomber.flying = 0;
    bomber.falling = kAllOnes;
    spawn_debris(int16_t(bomber.x + 22), int16_t(bomber.y + 7));
    add_score(200);
    count_mission_target();
    play_crash();
    return;
  }
  // A bomber that touches the jet keeps flying but drops no bomb that frame.
  if (hits_player(bomber.x, bomber.y, kBomberBoxW, kBomberBoxH)) {
    g.player_hit = kAllOnes;
    return;
  }
  // 10 chances in 256 each frame; the bomb starts under the bomber and moves with its dx.
  if ((random_word() & 0xFF) < 10)
    drop_bomb(int16_t(bomber.x + 20), int16_t(bomber.y + 11), bomber.dx);
}

} // namespace

void draw_bomber(int slot) {
  const Bomber &bomber = g_bombers[slot];
  if (bomber.x < 0 || bomber.x > h(275, 315))
    return;
  set_draw_colour(10);
  draw_sprite(kBomberImages[bomber.image], bomber.x, bomber.y);
}

void draw_bomb(int slot) {
  const Bomb &bomb = g_bombs[slot];
  if (bomb.x < 0 || bomb.x > h(311, 351))
    return;
  set_draw_colour(12);
  draw_sprite(kBombImages[bomb.image], bomb.x, bomb.y);
}

void init_bombers() {
  report_bombers();
  for (Bomber &bomber : g_bombers) {
    bomber.x = random_world_x();
    int16_t y;
    // Draws are repeated until the value falls in 30..v(250, 100).
    do
      y = int16_t(random_word());
    while (y < 30 || y > v(250, 100));
    bomber.y = y;
    unsigned b;
    do
      b = random_word() & 0xFF;
    while (b >= 20 || b == 10);
    bomber.dx = int16_t(int(b) - 10);
    bomber.image = b < 10 ? 1 : 0;
    bomber.fall = 0;
    bomber.flying = kAllOnes;
    bomber.falling = 0;
  }
  clear_bombs();
}

void update_bombers() {
  if (!g.enable.bombers)
    return;
  for (int slot = 0; slot < kBombSlots; ++slot)
    if (g_bombs[slot].active)
      step_bomb(slot);
  // Falling bombers step before flying ones, so a bomber shot this frame makes its first falling
  // step, which erases it, on the next frame.
  for (int slot = 0; slot < kBomberSlots; ++slot)
    if (g_bombers[slot].falling)
      step_falling_bomber(slot);
  for (int slot = 0; slot < kBomberSlots; ++slot)
    if (g_bombers[slot].flying)
      step_flying_bomber(slot);
}

void drop_bomb(int16_t x, int16_t y, int16_t dx) {
  // The first free slot is used; with all 10 in use no bomb is made.
  for (int slot = 0; slot < kBombSlots; ++slot) {
    Bomb &bomb = g_bombs[slot];
    if (bomb.active)
      continue;
    bomb.active = 1;
    bomb.x = x;
    bomb.y = y;
    bomb.vy = 0;
    bomb.image = dx < 0 ? 1 : 0;
    bomb.dx = dx;
    // Drawn now so that the first step's draw erases it.
    draw_bomb(slot);
    return;
  }
}

void clear_bombs() {
  for (Bomb &bomb : g_bombs)
    bomb.active = 0;
}
