/*
 * Runs the game on an emulated CGA machine with the CGA drawing build, reporting its state through
 * game_state_json.
 */
#include "display/build.h"
#include "host/entry.h"
#include "menus/game_program.h"
#include "pc/machine.h"
#include "world/state_report.h"

int main(int argc, char **argv) {
  return host::run(argc, argv, {"KXCOLOR", pc::Adapter::cga}, [] {
    select_build(DisplayAdapter::cga);
    pc::set_state_reporter(game_state_json);
    return game_program();
  });
}
