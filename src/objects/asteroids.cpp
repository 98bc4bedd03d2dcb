// Asteroids drift slowly at fixed heights; one that touches the jet brings it
// down and stays.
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

Asteroid g_asteroids[kAsteroidSlots];

namespace {

constexpr int16_t kBoxW = 12, kBoxH = 9;

// Moves one rock: drawing at the old place erases it, the new x is wrapped, and the second draw
// shows it. A hit by the player's shot erases it, frees the slot, throws debris and scores 50. For
// example, dx 3 with scroll_speed 5 moves the rock 2 units left each frame.
void step_asteroid(int slot) {
  Asteroid &rock = g_asteroids[slot];
  draw_asteroid(slot);
  rock.x = length_wrap(rock.x + rock.dx - g.scroll_speed);
  draw_asteroid(slot);
  if (hits_player_shot(rock.x, rock.y, kBoxW, kBoxH)) {
    play_explosion();
    rock.active = 0;
    draw_asteroid(slot);
    spawn_debris(rock.x, rock.y);
    add_score(50);
  }
  // Also for a rock just shot.
  if (hits_player(rock.x, rock.y, kBoxW, kBoxH))
    g.player_hit = kAllOnes;
}

} // namespace

void draw_asteroid(int slot) {
  const Asteroid &rock = g_asteroids[slot];
  if (rock.x < 0 || rock.x > h(307, 347) || rock.y < 20)
    return;
  set_draw_colour(7);
  draw_sprite(kAsteroidImages[rock.variant], rock.x, rock.y);
}

void init_asteroids() {
  report_space();
  // Every slot is refilled, so rocks shot earlier come back here.
  for (Asteroid &rock : g_asteroids) {
    rock.active = kAllOnes;
    rock.x = random_world_x();
    rock.y = random_range(20, v(321, 171));
    // The low byte shifted right by 6 gives a variant of 0 to 3.
    rock.variant = uint16_t((random_word() & 0xFF) >> 6);
    rock.dx = random_range(-5, 5);
  }
}

void update_asteroids() {
  for (int slot = 0; slot < kAsteroidSlots; ++slot)
    if (g_asteroids[slot].active)
      step_asteroid(slot);
}
