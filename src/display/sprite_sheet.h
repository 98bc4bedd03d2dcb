// Lays out sprite groups on the graphics screen for inspection: each group
// under its name, each sprite under its number, in the group's colour.
#pragma once
#include "display/sprite_catalog.h"

// Where the next page of a sheet begins.
struct SheetPosition {
  int group = 0;
  int sprite = 0;
};

// Sets the graphics mode (a clear screen) and draws the groups from
// `position` on, as many as fit. Returns true when the last was drawn;
// otherwise `position` is where the next page starts.
bool draw_sprite_sheet_page(const SpriteGroup *groups, int count, SheetPosition &position);

// Rows of the screen that show, for the build's adapter.
int visible_rows();
