/*
 * Runs the player's jet and the short-lived objects around it. update_player first advances the
 * fall, the wreck and the shots. Then, while the jet is alive, it erases the jet, applies climb,
 * dive and the glide, clamps the position and redraws it. Every object moves by a draw that erases
 * it, a change of position and a second draw, which relies on drawing the same sprite twice
 * restoring the screen, so each erase must come before its position changes. Shots, smoke and
 * wreck pieces live in fixed slot arrays, where active marks a used slot. A hit sets g.player_hit;
 * update_fall then drops the jet until impact starts the wreck, whose countdown ends the life
 * through g.key_code.
 */
#include "world/player.h"

#include "display/build.h"
#include "display/display.h"
#include "sound/effects.h"
#include "world/game_state.h"
#include "world/helpers.h"
#include "world/jet_art.h"
#include "world/keys.h"
#include "world/play_mode.h"

Shot g_shots[kShotSlots];
SmokePuff g_smoke[kSmokeSlots];
WreckPiece g_wreck[kWreckPieces];

namespace {

int16_t facing_right_column() {
  return h(109, 129);
}
int16_t facing_left_column() {
  return h(199, 219);
}
int16_t lowest_row() {
  return v(318, 168);
}

// The direction of flight: the scroll speed, or the last one while standing.
int16_t direction() {
  return g.scroll_speed != 0 ? g.scroll_speed : g.last_scroll_speed;
}

} // namespace

void draw_jet() {
  // Nothing is drawn above row 20, the top row update_player allows, so erase and draw calls still
  // pair up.
  if (g.player_y < 20)
    return;
  set_draw_colour(11);
  draw_sprite(g_jet_images[g.player_image], g.player_x, g.player_y);
}

void update_player() {
  update_fall();
  update_wreck();
  update_shots();
  if (g.player_alive == 0)
    return;
  // Erases the jet at its old place; the draw_jet further down redraws it after the move.
  draw_jet();

  // Each key press changes the vertical speed by 2 within -10..10; for example, speed 9 plus Down
  // gives 11, which is clamped to 10.
  int speed = g.player_vertical_speed;
  if (g.key_code == kKeyDown) {
    speed += 2;
    if (speed > 10)
      speed = 10;
  }
  if (g.key_code == kKeyUp) {
    speed -= 2;
    if (speed < -10)
      speed = -10;
  }
  g.player_vertical_speed = int16_t(speed);

  // player_step_x is used once and then reset, so the jet glides at most 5 units per frame.
  g.player_x = int16_t(g.player_x + g.player_step_x);
  g.player_y = int16_t(g.player_y + g.player_vertical_speed);
  g.player_step_x = 0;

  // The glide is applied next frame, toward this frame's target.
  if (g.scroll_speed != 0 && g.player_x != g.player_target_x)
    g.player_step_x = g.player_x < g.player_target_x ? 5 : -5;

  // Clamps to row 20 and the lowest row, stopping vertical motion at either edge.
  if (g.player_y < 20) {
    g.player_y = 20;
    g.player_vertical_speed = 0;
  }
  if (g.player_y > lowest_row()) {
    g.player_y = lowest_row();
    g.player_vertical_speed = 0;
  }

  // While standing, direction() keeps the last scroll speed's sign, so the jet keeps facing the
  // way it last flew; with both values 0, the image and target stay as they are.
  int16_t d = direction();
  // Near the ground, images 26 and 27 replace 0 and 13; update_fall swaps them back when the jet
  // is hit.
  bool near_ground = g.player_y >= v(288, 138);
  if (d > 0) {
    g.player_image = near_ground ? 26 : 0;
    g.player_target_x = facing_right_column();
  } else if (d < 0) {
    g.player_image = near_ground ? 27 : 13;
    g.player_target_x = facing_left_column();
  }
  draw_jet();

  // Only the low byte of key_code is compared, so a space fires whatever the high byte holds.
  if ((g.key_code & 0xFF) == ' ')
    fire_shot();
}

void reset_player() {
  g.player_alive = 1;
  g.player_hit = 0;
  g.fall_started = 0;
  // The jet starts facing right at its resting column on the lowest row, with no glide pending.
  g.player_x = g.player_target_x = facing_right_column();
  g.player_y = lowest_row();
  g.player_image = 0;
  g.player_step_x = 0;
  g.player_vertical_speed = 0;
  draw_jet();
  clear_explosion();
  clear_shots();
}

// ---- Shots --------------------------------------------------------------------

void fire_shot() {
  // Takes the first free slot; with all 8 slots busy, nothing is fired and no sound plays.
  for (int slot = 0; slot < kShotSlots; ++slot) {
    Shot &shot = g_shots[slot];
    if (shot.active != 0)
      continue;
    play_gunfire();
    shot.active = 1;
    // update_shots subtracts the scroll speed again, so the on-screen step stays 10 while the
    // speed is unchanged; for example, firing right at scroll speed 4 gives dx 14 and a move of 14
    // - 4 = 10 per frame.
    shot.x = int16_t(g.player_x + 5);
    shot.y = int16_t(g.player_y + 7);
    shot.drop_counter = 0;
    if (direction() < 0) {
      shot.dx = int16_t(g.scroll_speed - 10);
      shot.image = 1;
    } else {
      shot.dx = int16_t(g.scroll_speed + 10);
      shot.image = 0;
    }
    draw_shot(slot);
    return;
  }
}

void update_shots() {
  for (int slot = 0; slot < kShotSlots; ++slot) {
    Shot &shot = g_shots[slot];
    if (shot.active == 0)
      continue;
    draw_shot(slot);
    shot.x = int16_t(shot.x + shot.dx - g.scroll_speed);
    // drop_counter / 16 makes the shot sink: 0 rows a frame for its first 16 frames, 1 for the
    // next 16, then 2, and so on.
    shot.y = int16_t(shot.y + shot.drop_counter / 16);
    shot.drop_counter = uint16_t(shot.drop_counter + 1);
    // A shot that leaves either side or reaches the bottom is freed without a redraw, because it
    // was already erased above.
    if (shot.x >= h(311, 351) || shot.x < 0 || shot.y >= v(327, 177))
      shot.active = 0;
    else
      draw_shot(slot);
  }
}

void clear_shots() {
  for (Shot &shot : g_shots)
    shot.active = 0;
}

void draw_shot(int slot) {
  const Shot &shot = g_shots[slot];
  if (shot.x >= 0 && shot.x <= h(311, 351)) {
    set_draw_colour(12);
    draw_sprite(g_shot_images[shot.image], shot.x, shot.y);
  }
}

bool hits_player_shot(int16_t x, int16_t y, int16_t w, int16_t h) {
  for (int slot = 0; slot < kShotSlots; ++slot) {
    Shot &shot = g_shots[slot];
    // Both ranges are inclusive, so a box that only touches the shot's span x..x+8, y..y+3 still
    // counts as a hit.
    if (shot.active != 0 && int16_t(x + w) >= shot.x && x <= int16_t(shot.x + 8) &&
        int16_t(y + h) >= shot.y && y <= int16_t(shot.y + 3)) {
      // The hit shot is freed and erased here, so the caller only deals with its own object.
      shot.active = 0;
      draw_shot(slot);
      return true;
    }
  }
  return false;
}

// ---- Smoke ----------------------------------------------------------------------

void spawn_smoke(int16_t x, int16_t y) {
  for (int slot = 0; slot < kSmokeSlots; ++slot) {
    SmokePuff &puff = g_smoke[slot];
    if (puff.active != 0)
      continue;
    puff.active = 1;
    // Puff life is 1..32 frames: a random byte of 0..255 divided by 8, plus 1.
    puff.life = uint16_t((random_word() & 0xFF) / 8 + 1);
    puff.x = x;
    puff.y = y;
    draw_smoke_puff(slot);
    return;
  }
}

void update_smoke() {
  for (int slot = 0; slot < kSmokeSlots; ++slot) {
    SmokePuff &puff = g_smoke[slot];
    if (puff.active == 0)
      continue;
    draw_smoke_puff(slot);
    puff.x = int16_t(puff.x - g.scroll_speed);
    // A puff scrolled off either side is freed before its life is counted, with no redraw.
    if (puff.x >= h(311, 351) || puff.x < 0) {
      puff.active = 0;
      continue;
    }
    puff.life = uint16_t(puff.life - 1);
    if (puff.life == 0)
      puff.active = 0;
    else
      draw_smoke_puff(slot);
  }
}

void clear_smoke() {
  for (SmokePuff &puff : g_smoke)
    puff.active = 0;
}

void draw_smoke_puff(int slot) {
  const SmokePuff &puff = g_smoke[slot];
  // Puffs above row 20 are skipped on both erase and draw, which keeps the pairs balanced.
  if (puff.x >= 0 && puff.x <= h(311, 351) && puff.y >= 20) {
    set_draw_colour(15);
    draw_sprite(g_smoke_puff, puff.x, puff.y);
  }
}

// ---- The crash ------------------------------------------------------------------

void update_fall() {
  // Runs only between a hit and impact; once explosion is set, update_wreck takes over.
  if (g.explosion != 0 || g.player_hit == 0)
    return;
  if (g.fall_started == 0) {
    // The first frame of the fall starts the whistle and clears player_alive so update_player
    // stops steering the jet. It also multiplies the speed by 4, and the speed is divided by 4
    // when applied; for example, speed 2 becomes 8 and first moves 2 rows, while the +1 each frame
    // adds one row of speed every 4 frames.
    falling_whistle(int16_t(kAllOnes));
    g.player_hit = kAllOnes;
    g.fall_started = kAllOnes;
    g.player_alive = 0;
    g.player_vertical_speed = int16_t(g.player_vertical_speed * 4);
    // Gear up for the fall.
    if (g.player_image == 26 || g.player_image == 27) {
      draw_jet();
      g.player_image = g.player_image == 26 ? 0 : 13;
      draw_jet();
    }
  }
  draw_jet();
  g.player_y = int16_t(g.player_y + (g.player_vertical_speed >> 2));
  g.player_vertical_speed = int16_t(g.player_vertical_speed + 1);
  // The value passed to falling_whistle shrinks by 64 for each row the jet descends.
  falling_whistle(int16_t((v(330, 180) - g.player_y) * 64));

  if (g.player_y > lowest_row()) {
    // Impact: the jet stays erased and the wreck takes over.
    g.player_y = lowest_row();
    falling_whistle(0);
    g.player_hit = 0;
    g.fall_started = 0;
    g.explosion = 1;
    g.scroll_speed = 0;
    return;
  }
  uint16_t image = uint16_t(g.player_image + 1);
  if (image == 26)
    image = 13; // a left-facing jet rolls through 13..25
  else if (image == 13)
    image = 0; // a right-facing one through 0..12
  g.player_image = image;
  draw_jet();
  spawn_smoke(int16_t(g.player_x + 9), int16_t(g.player_y + 4));
}

void update_wreck() {
  if (g.explosion == 0)
    return;
  if (g.explosion_started == 0) {
    // The wreck lasts 90 frames before key_code receives kEndOfLife.
    g.explosion_countdown = 90;
    play_explosion();
    g.explosion_started = kAllOnes;
    // Only the CGA build flashes the background, restoring g_background_byte after the held frame.
    bool flash = g_build.adapter == DisplayAdapter::cga;
    if (flash)
      set_background(12);
    for (int i = 0; i < kWreckPieces; ++i) {
      WreckPiece &piece = g_wreck[i];
      piece.x = int16_t(g.player_x + 9);
      piece.y = int16_t(g.player_y + 5);
      piece.dx = random_range(-20, 20);
      piece.dy = random_range(-40, -1);
      // Each piece starts at one of 4 images: a random byte divided by 64.
      piece.image = uint16_t((random_word() & 0xFF) / 64);
      draw_wreck_piece(i);
    }
    // The burst holds still for one extra tick.
    wait_frame();
    if (flash)
      set_background(g_background_byte);
  }
  g.explosion_countdown = uint16_t(g.explosion_countdown - 1);
  // key_code is overwritten only on the frame the countdown reaches 0.
  if (g.explosion_countdown == 0)
    g.key_code = kEndOfLife;

  int16_t rest_row = v(326, 176);
  for (int i = 0; i < kWreckPieces; ++i) {
    WreckPiece &piece = g_wreck[i];
    draw_wreck_piece(i);
    // Pieces move by half of dx and a quarter of dy, and dy grows by 1 each frame; for example, dy
    // -40 first rises 10 rows and peaks after 40 frames.
    piece.x = int16_t(piece.x + (piece.dx >> 1) - g.scroll_speed);
    piece.y = int16_t(piece.y + (piece.dy >> 2));
    piece.dy = int16_t(piece.dy + 1);
    // A piece that falls past rest_row is held there with no motion, so it also stops changing
    // image.
    if (piece.y > rest_row) {
      piece.y = rest_row;
      piece.dx = 0;
      piece.dy = 0;
    }
    if (piece.dx != 0)
      piece.image = uint16_t((piece.image + 1) % 4);
    draw_wreck_piece(i);
  }
}

void clear_explosion() {
  // Resetting both flags lets the next hit start a fresh burst with new pieces.
  g.explosion = 0;
  g.explosion_started = 0;
}

void draw_wreck_piece(int piece) {
  const WreckPiece &p = g_wreck[piece];
  if (p.x >= 0 && p.x <= h(315, 355) && p.y >= 20) {
    set_draw_colour(12);
    draw_sprite(g_wreck_images[p.image], p.x, p.y);
  }
}
