// Which of the four game builds this program is: its adapter, its vertical
// profile and its screen width. Chosen once by the program's main (tests
// may switch it), read by every Part that has constants by build.
#pragma once
#include <cstdint>

enum class Profile : uint8_t { lines350, lines200 };
enum class DisplayAdapter : uint8_t { ega_hi, ega_lo, hercules, cga };

struct Build {
  DisplayAdapter adapter;
  Profile profile;
  int16_t screen_units; // 320, or 360 on Hercules
};

extern Build g_build;

// Selects the build for the rest of the run (program main, tests).
void select_build(DisplayAdapter adapter);

// A vertical constant: its 350-line value and its 200-line value.
inline int16_t v(int16_t lines350, int16_t lines200) {
  return g_build.profile == Profile::lines350 ? lines350 : lines200;
}
// A horizontal right-edge constant: its EGA/CGA value and its Hercules value.
inline int16_t h(int16_t ega_cga, int16_t hercules) {
  return g_build.adapter == DisplayAdapter::hercules ? hercules : ega_cga;
}
