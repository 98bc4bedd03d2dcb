// The five lines of the title page's banner, shared by the launcher and the
// game programs (rows 4 to 8, each centred).
#pragma once

inline constexpr const char *kBannerLines[5] = {
    "\x10\x10\x10 Kestrax \x11\x11\x11",
    "Version 1.06",
    "A side-scrolling jet fighter for the PC",
    "by the Kestrax developers",
    "Fly low, shoot straight.",
};
