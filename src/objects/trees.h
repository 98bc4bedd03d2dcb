// The fifty trees of the scenery.
#pragma once
#include <cstdint>

struct Tree {
  int16_t x;        // world x, wrapped into 0..12759
  uint16_t variant; // which of the three tree images, 0..2
};

constexpr int kTreeSlots = 50;
extern Tree g_trees[kTreeSlots];

void draw_tree(int slot);
