// Spores drift with the landscape and, on the screen, climb or sink three
// rows a frame towards the jet's height.
#include "objects/spores.h"

#include "display/build.h"
#include "display/display.h"
#include "objects/objects.h"
#include "objects/spore_art.h"
#include "objects/world_reports.h"
#include "sound/effects.h"
#include "world/game_state.h"
#include "world/helpers.h"
#include "world/player.h"
#include "world/score.h"

Spore g_spores[kSporeSlots];

namespace {

constexpr int16_t kBoxW = 7, kBoxH = 7;

void turn(Spore &spore) {
  int image = spore.image + spore.image_step;
  if (image == 4) {
    spore.image_step = -1;
    image = 3;
  } else if (image == -1) {
    spore.image_step = 1;
    image = 0;
  }
  spore.image = uint16_t(image);
}

// The speed decided here is used by the next step's move.
int16_t homing_speed(const Spore &spore) {
  if (!on_screen(spore.x) || !g.player_alive)
    return 0;
  if (spore.y <= g.player_y)
    return 3;
  if (spore.y >= g.player_y + 10)
    return -3;
  return 0;
}

void step_spore(int slot) {
  Spore &spore = g_spores[slot];
  draw_spore(slot);
  int x = spore.x + spore.dx - g.scroll_speed;
  spore.y = int16_t(spore.y + spore.dy);
  spore.x = length_wrap(x);
  turn(spore);
  draw_spore(slot);
  spore.dx = 0;
  spore.dy = homing_speed(spore);
  if (hits_player_shot(spore.x, spore.y, kBoxW, kBoxH)) {
    play_explosion();
    spore.active = 0;
    draw_spore(slot);
    spawn_debris(spore.x, spore.y);
    add_score(50);
  }
  // A spore just shot can still bring the jet down.
  if (hits_player(spore.x, spore.y, kBoxW, kBoxH)) {
    g.player_hit = kAllOnes;
    spawn_debris(spore.x, spore.y);
    play_explosion();
    if (spore.active) {
      spore.active = 0;
      draw_spore(slot);
    }
  }
}

} // namespace

void draw_spore(int slot) {
  const Spore &spore = g_spores[slot];
  if (spore.x < 0 || spore.x > h(312, 352) || spore.y < 20)
    return;
  set_draw_colour(15);
  draw_sprite(kSporeImages[spore.image], spore.x, spore.y);
}

void init_spores() {
  report_spores();
  for (Spore &spore : g_spores) {
    spore.active = 0;
    spore.dx = 0;
    spore.dy = 0;
  }
}

// dx and dy stay as the slot's last spore left them.
void spawn_spore(int16_t x, int16_t y) {
  for (int slot = 0; slot < kSporeSlots; ++slot) {
    Spore &spore = g_spores[slot];
    if (spore.active)
      continue;
    spore.active = kAllOnes;
    spore.x = x;
    spore.y = y;
    spore.image = 0;
    spore.image_step = 1;
    draw_spore(slot);
    return;
  }
}

void update_spores() {
  if (!g.enable.spores)
    return;
  for (int slot = 0; slot < kSporeSlots; ++slot)
    if (g_spores[slot].active)
      step_spore(slot);
}
