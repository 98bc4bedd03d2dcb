// Flying saucers cross the world at fixed heights with a light running along
// the rim; one that rams the jet bursts into debris and flies on.
#include "display/build.h"
#include "display/display.h"
#include "objects/objects.h"
#include "objects/space.h"
#include "objects/space_art.h"
#include "objects/world_reports.h"
#include "sound/effects.h"
#include "world/game_state.h"
#include "world/helpers.h"
#include "world/player.h"
#include "world/score.h"

Saucer g_saucers[kSaucerSlots];

namespace {

constexpr int16_t kBoxW = 20, kBoxH = 8;

void step_saucer(int slot) {
  Saucer &saucer = g_saucers[slot];
  draw_saucer(slot);
  saucer.x = length_wrap(saucer.x + saucer.dx - g.scroll_speed);
  saucer.anim = uint16_t(saucer.anim + 1);
  if (saucer.anim == 10)
    saucer.anim = 0;
  draw_saucer(slot);
  if (hits_player_shot(saucer.x, saucer.y, kBoxW, kBoxH)) {
    play_explosion();
    saucer.active = 0;
    draw_saucer(slot);
    spawn_debris(int16_t(saucer.x + 6), saucer.y);
    add_score(200);
  }
  // Also for a saucer just shot; ramming alone does not destroy it.
  if (hits_player(saucer.x, saucer.y, kBoxW, kBoxH)) {
    g.player_hit = kAllOnes;
    spawn_debris(saucer.x, saucer.y);
    play_explosion();
  }
}

} // namespace

void draw_saucer(int slot) {
  const Saucer &saucer = g_saucers[slot];
  if (saucer.x < 0 || saucer.x > h(299, 339))
    return;
  set_draw_colour(5);
  draw_sprite(kSaucerImages[saucer.anim / 2], saucer.x, saucer.y);
}

void init_saucers() {
  report_space();
  for (Saucer &saucer : g_saucers) {
    saucer.active = kAllOnes;
    saucer.x = random_world_x();
    saucer.anim = uint16_t(random_range(0, 4));
    saucer.y = random_range(20, v(322, 172));
    saucer.dx = random_range(-18, 18);
  }
}

void update_saucers() {
  if (!g.enable.saucers)
    return;
  for (int slot = 0; slot < kSaucerSlots; ++slot)
    if (g_saucers[slot].active)
      step_saucer(slot);
}
