/*
 * Runs the game on an emulated Hercules machine with the Hercules drawing build.
 */
#include "display/build.h"
#include "host/entry.h"
#include "menus/game_program.h"

int main(int argc, char **argv) {
  return host::run(argc, argv, {"KXHERC", pc::Adapter::hercules}, [] {
    select_build(DisplayAdapter::hercules);
    return game_program();
  });
}
