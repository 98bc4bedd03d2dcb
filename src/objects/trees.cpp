// Trees stand on the ground and move with the landscape; nothing hits them.
#include "objects/trees.h"

#include "display/build.h"
#include "display/display.h"
#include "objects/ground_reports.h"
#include "objects/objects.h"
#include "objects/tree_art.h"
#include "world/game_state.h"
#include "world/helpers.h"

Tree g_trees[kTreeSlots];

void draw_tree(int slot) {
  const Tree &tree = g_trees[slot];
  if (tree.x < 0 || tree.x > h(307, 347))
    return;
  set_draw_colour(10);
  draw_sprite(kTreeImages[tree.variant], tree.x, v(318, 168));
}

void init_trees() {
  report_trees(g_trees);
  if (!g.enable.trees)
    return;
  for (Tree &tree : g_trees) {
    tree.x = random_world_x();
    // random_range(0, 3) gives 3 for the largest random word only; there
    // are three images, so that tree is the third.
    int16_t variant = random_range(0, 3);
    tree.variant = uint16_t(variant > 2 ? 2 : variant);
  }
}

void update_trees() {
  if (!g.enable.trees || g.scroll_speed == 0)
    return;
  for (int slot = 0; slot < kTreeSlots; ++slot) {
    draw_tree(slot);
    g_trees[slot].x = length_wrap(g_trees[slot].x - g.scroll_speed);
    draw_tree(slot);
  }
}
