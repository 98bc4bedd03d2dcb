// Every sprite of the game, by group, for the sprite sheet. A kind adds its
// sprites here: its art header and one sprite_group line.
#pragma once
#include "display/fonts.h"
#include "display/sprite_catalog.h"
#include "objects/bomber_art.h"
#include "objects/enemy_jet_art.h"
#include "objects/explosion_art.h"
#include "objects/head_of_doom_art.h"
#include "objects/home_base_art.h"
#include "objects/launcher_art.h"
#include "objects/oil_tanker_art.h"
#include "objects/quarters_art.h"
#include "objects/soldier_art.h"
#include "objects/space_art.h"
#include "objects/spore_art.h"
#include "objects/tank_art.h"
#include "objects/tree_art.h"
#include "world/jet_art.h"

// kx_sprite_sheet passes this whole array, with its length taken by std::size, to the sheet
// drawing, so a group added here reaches the sheets with no other change. Being an inline
// variable, it has a single definition however many files include this header. The smoke puff is a
// single Sprite rather than an array, so its group is built directly from its address instead of
// through sprite_group.
inline const SpriteGroup kSpriteList[] = {
    sprite_group("small font", g_small_font, 15),
    sprite_group("large font", g_large_font, 15),
    sprite_group("jet", g_jet_images, 11),
    sprite_group("shot", g_shot_images, 12),
    SpriteGroup{"smoke puff", &g_smoke_puff, 1, 15},
    sprite_group("wreck", g_wreck_images, 12),
    sprite_group("ground blast", kBlastImages, 12),
    sprite_group("debris", kFragmentImages, 12),
    sprite_group("bomber", kBomberImages, 10),
    sprite_group("bomb", kBombImages, 12),
    sprite_group("tank", kTankImages, 2),
    sprite_group("tank shell", kTankShellSprite, 14),
    sprite_group("flak gun", kFlakGunSprite, 4),
    sprite_group("flak shell", kFlakShellSprite, 14),
    sprite_group("hangar", kHangarSprite, 14),
    sprite_group("runway", kRunwaySprite, 14),
    sprite_group("target indicator", kIndicatorImages, 15),
    sprite_group("enemy quarters", kQuartersImages, 11),
    sprite_group("hostage", kHostageImages, 15),
    sprite_group("trees", kTreeImages, 10),
    sprite_group("oil tank", kOilTankSprite, 6),
    sprite_group("derrick", kDerrickSprite, 6),
    sprite_group("head of doom", kHeadImages, 12),
    sprite_group("spore", kSporeImages, 15),
    sprite_group("enemy jet", kEnemyJetImages, 14),
    sprite_group("star", kStarSprite, 13),
    sprite_group("asteroid", kAsteroidImages, 7),
    sprite_group("flying saucer", kSaucerImages, 5),
    sprite_group("soldier", kSoldierImages, 7),
    sprite_group("launcher", kLauncherSprite, 7),
    sprite_group("rocket", kRocketSprite, 14),
    sprite_group("flame", kFlameImages, 12),
};
