// Ground blasts standing on the ground line, and debris thrown from a point
// that tumbles and falls until it lands with a thud.
#include "objects/explosions.h"

#include "display/build.h"
#include "display/display.h"
#include "objects/explosion_art.h"
#include "objects/ground_reports.h"
#include "objects/objects.h"
#include "sound/effects.h"
#include "world/game_state.h"
#include "world/helpers.h"

GroundBlast g_ground_blasts[kGroundBlastSlots];
Fragment g_debris[kDebrisSlots];

namespace {
// phase goes up by 2 per update and the image is phase / 4, so each image stays for two updates
// and the last is image 10, at phase 42.
constexpr uint16_t kBlastEndPhase = 44;
constexpr int kFragmentsPerBurst = 11;
} // namespace

void draw_ground_blast(int slot) {
  const GroundBlast &blast = g_ground_blasts[slot];
  if (blast.x < 0 || blast.x > h(291, 331))
    return;
  set_draw_colour(12);
  draw_sprite(kBlastImages[blast.phase / 4], blast.x, v(310, 160));
}

void spawn_ground_blast(int16_t x) {
  // A blast past h(638, 718) is not made; a full table makes none either.
  if (x > h(638, 718))
    return;
  for (int slot = 0; slot < kGroundBlastSlots; ++slot) {
    GroundBlast &blast = g_ground_blasts[slot];
    if (blast.active)
      continue;
    blast.active = kAllOnes;
    blast.x = x;
    blast.phase = 0;
    draw_ground_blast(slot);
    if (on_screen(x))
      play_explosion();
    return;
  }
}

void update_ground_blasts() {
  for (int slot = 0; slot < kGroundBlastSlots; ++slot) {
    GroundBlast &blast = g_ground_blasts[slot];
    if (!blast.active)
      continue;
    draw_ground_blast(slot);
    // The blast moves only with the scroll and is never wrapped, so one left behind drifts to
    // negative x and is simply not drawn.
    blast.x = int16_t(blast.x - g.scroll_speed);
    blast.phase = uint16_t(blast.phase + 2);
    if (blast.phase >= kBlastEndPhase)
      blast.active = 0;
    else
      draw_ground_blast(slot);
  }
}

void clear_ground_blasts() {
  report_explosions(g_ground_blasts, g_debris);
  for (GroundBlast &blast : g_ground_blasts)
    blast.active = 0;
}

void draw_debris(int slot) {
  const Fragment &piece = g_debris[slot];
  // Rows above 20 are the status line.
  if (piece.x < 0 || piece.x > h(315, 355) || piece.y < 20)
    return;
  set_draw_colour(12);
  draw_sprite(kFragmentImages[piece.image], piece.x, piece.y);
}

void spawn_debris(int16_t x, int16_t y) {
  int count = kFragmentsPerBurst;
  // Up to 11 fragments fill free slots in order; with fewer free slots the burst is smaller, and
  // with none nothing happens.
  for (int slot = 0; slot < kDebrisSlots && count > 0; ++slot) {
    Fragment &piece = g_debris[slot];
    if (piece.active)
      continue;
    piece.active = kAllOnes;
    piece.x = x;
    piece.y = y;
    piece.dx = random_range(-10, 10);
    // vy -30 moves a fragment up 8 rows in its first frame, since -30 >> 2 is -8. It rises while
    // vy is negative, stays level for vy 0 to 3, and falls from vy 4 on.
    piece.vy = random_range(-30, 10);
    piece.image = uint16_t((random_word() & 0xFF) >> 6);
    draw_debris(slot);
    --count;
  }
}

void update_debris() {
  for (int slot = 0; slot < kDebrisSlots; ++slot) {
    Fragment &piece = g_debris[slot];
    if (!piece.active)
      continue;
    draw_debris(slot);
    piece.x = int16_t(piece.x + piece.dx - g.scroll_speed);
    piece.y = int16_t(piece.y + (piece.vy >> 2));
    piece.vy = int16_t(piece.vy + 1);
    // Each fragment that lands plays its own thud; it is not drawn again, so it stays erased.
    if (piece.y >= v(326, 176)) {
      piece.active = 0;
      play_thud();
    } else {
      // The image cycles 0, 1, 2, 3, 0, so the piece tumbles as it flies.
      piece.image = uint16_t((piece.image + 1) & 3);
      draw_debris(slot);
    }
  }
}

void clear_debris() {
  report_explosions(g_ground_blasts, g_debris);
  for (Fragment &piece : g_debris)
    piece.active = 0;
}
