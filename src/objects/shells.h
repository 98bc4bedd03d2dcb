// Shells in flight: the tanks' table (which the bazooka soldiers share) and
// the flak guns' table hold the same records and take the same step; what
// differs between the two kinds is data.
#pragma once
#include <cstdint>

struct Shell {
  int16_t x, y; // never wrapped
  int16_t dx;
  int16_t vy;      // in the kind's fractions of a row per frame, +1 each frame
  uint16_t active; // all ones while it flies
};

// How one kind's shells fly, land and hit.
struct ShellKind {
  Shell *table;
  void (*draw)(int slot);               // XOR: draws and erases alike
  int vy_shift;                         // vy counts rows / 2^vy_shift
  int16_t ground_row350, ground_row200; // it lands when y exceeds this
  int16_t blast_dx;                     // its ground blast's x from its own
  int16_t box_h;                        // hit box height; the box is 4 units wide
};

// One step of a flying shell: erase, move and fall; then land in a ground
// blast, or draw it again and test it against the jet.
void step_shell(const ShellKind &kind, int slot);
