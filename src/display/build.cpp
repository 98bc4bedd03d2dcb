/*
 * Sets the program's build from its adapter: the two EGA builds differ only in vertical profile,
 * Hercules alone is 360 units wide, and the display tables are then selected to match.
 */
#include "display/build.h"

#include "display/tables.h"

Build g_build = {DisplayAdapter::ega_hi, Profile::lines350, 320};

void select_build(DisplayAdapter adapter) {
  switch (adapter) {
  case DisplayAdapter::ega_hi:
    g_build = {adapter, Profile::lines350, 320};
    break;
  case DisplayAdapter::ega_lo:
    g_build = {adapter, Profile::lines200, 320};
    break;
  case DisplayAdapter::hercules:
    g_build = {adapter, Profile::lines350, 360};
    break;
  case DisplayAdapter::cga:
    g_build = {adapter, Profile::lines200, 320};
    break;
  }
  select_display_tables(g_build);
}
