// Every sprite of the game, by group, for the sprite sheet. A kind adds its
// sprites here: its art header and one sprite_group line.
#pragma once
#include "display/fonts.h"
#include "display/sprite_catalog.h"

inline const SpriteGroup kSpriteList[] = {
    sprite_group("small font", g_small_font, 15),
    sprite_group("large font", g_large_font, 15),
};
