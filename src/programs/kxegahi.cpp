/*
 * Runs the game on an emulated EGA machine with the ega_hi drawing build.
 */
#include "display/build.h"
#include "host/entry.h"
#include "menus/game_program.h"

int main(int argc, char **argv) {
  return host::run(argc, argv, {"KXEGAHI", pc::Adapter::ega}, [] {
    select_build(DisplayAdapter::ega_hi);
    return game_program();
  });
}
