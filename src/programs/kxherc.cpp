#include "display/build.h"
#include "frontend/game_program.h"
#include "host/run.h"

int main(int argc, char **argv) {
  return host::run(argc, argv, {"KXHERC", pc::Adapter::hercules}, [] {
    select_build(DisplayAdapter::hercules);
    return game_program();
  });
}
