/*
 * Runs the game on an emulated EGA machine with the ega_lo drawing build.
 */
#include "display/build.h"
#include "host/entry.h"
#include "menus/game_program.h"

int main(int argc, char **argv) {
  return host::run(argc, argv, {"KXEGALO", pc::Adapter::ega}, [] {
    select_build(DisplayAdapter::ega_lo);
    return game_program();
  });
}
