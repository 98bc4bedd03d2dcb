// The pictures of the player's jet, its shots, the smoke puff and the wreck.
#pragma once
#include "display/display.h"

// 0 flying right, 1..12 its roll (6 seen from below, 12 upside down); 13
// flying left and 14..25 its roll; 26 and 27 landing gear out, right and left.
extern const Sprite g_jet_images[28];
// 0 flying right, 1 flying left.
extern const Sprite g_shot_images[2];
extern const Sprite g_smoke_puff;
// A fragment in four turning positions.
extern const Sprite g_wreck_images[4];
