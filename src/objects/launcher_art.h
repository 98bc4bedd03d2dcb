// The latticed launch tower, the rocket with its fins and its three flickering
// exhaust flames.
// Text art, one character per bit (see display/sprite_art.h).
#pragma once
#include "display/sprite_art.h"

namespace launcher_art {

// Each row has 24 characters, which is 3 bytes of 8 pixels, and there are 13 rows; this matches
// the <3, 13> arguments and the 12 by 13 hit box in launchers.cpp.
inline constexpr auto kLauncher = sprite_art<3, 13>({
    "..........####..........",
    "..........####..........",
    "........##....##........",
    "........########........",
    "........##....##........",
    "........###.#.##........",
    "........##....##........",
    "........########........",
    "......##..####..##......",
    "......####....####......",
    "......##..####..##......",
    "..####################..",
    "########################",
});
// 16 characters make 2 bytes per row, over 11 rows. launchers.cpp uses this 11 both as the
// rocket's hit height and as the flame's offset below it.
inline constexpr auto kRocket = sprite_art<2, 11>({
    "......####......",
    "......####......",
    "......####......",
    "......#.#.......",
    "......####......",
    "......####......",
    "......####......",
    "....########....",
    "..############..",
    "####..####..####",
    "##....####....##",
});
// The three flames are shown in turn as rocket.flame cycles 0, 1, 2. This one is 5 rows tall; the
// other two are 6.
inline constexpr auto kFlame0 = sprite_art<2, 5>({
    "....#.#####.....",
    "......####......",
    "......#.##......",
    "......#.#.......",
    "........#.......",
});
inline constexpr auto kFlame1 = sprite_art<2, 6>({
    "..#.#########...",
    "....#.#####.....",
    "......####......",
    "....#...#.#.....",
    "......#.#.......",
    "......#.........",
});
inline constexpr auto kFlame2 = sprite_art<2, 6>({
    "....#.#####.....",
    "....#.#####.....",
    "......####......",
    "......#.##......",
    "........#.......",
    "......#.........",
});

} // namespace launcher_art

// The Sprite dimensions must repeat the template arguments of the art they point to, since the
// pixel data carries no size of its own.
inline constexpr Sprite kLauncherSprite[1] = {
    {3, 13, launcher_art::kLauncher.pixels.data()},
};
inline constexpr Sprite kRocketSprite[1] = {
    {2, 11, launcher_art::kRocket.pixels.data()},
};
// Indexed by rocket.flame, so it needs exactly the three entries that step_rocket's 0 to 2 cycle
// reaches.
inline constexpr Sprite kFlameImages[3] = {
    {2, 5, launcher_art::kFlame0.pixels.data()},
    {2, 6, launcher_art::kFlame1.pixels.data()},
    {2, 6, launcher_art::kFlame2.pixels.data()},
};
