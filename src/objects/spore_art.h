// The spore: a ring turning edge-on, each flatter image one row lower at the top
// so that the ring stays centred on its fourth row.
// Text art, one character per bit (see display/sprite_art.h).
#pragma once
#include "display/sprite_art.h"

namespace spore_art {

inline constexpr auto kSpore0 = sprite_art<2, 7>({
    "......####......",
    "....##....##....",
    "..##........##..",
    "##............##",
    "..##........##..",
    "....##....##....",
    "......####......",
});
inline constexpr auto kSpore1 = sprite_art<2, 6>({
    "................",
    "....########....",
    "..##........##..",
    "##............##",
    "..##........##..",
    "....########....",
});
inline constexpr auto kSpore2 = sprite_art<2, 5>({
    "................",
    "................",
    "..############..",
    "##............##",
    "..############..",
});
inline constexpr auto kSpore3 = sprite_art<2, 4>({
    "................",
    "................",
    "................",
    "################",
});

} // namespace spore_art

inline constexpr Sprite kSporeImages[4] = {
    {2, 7, spore_art::kSpore0.pixels.data()},
    {2, 6, spore_art::kSpore1.pixels.data()},
    {2, 5, spore_art::kSpore2.pixels.data()},
    {2, 4, spore_art::kSpore3.pixels.data()},
};
