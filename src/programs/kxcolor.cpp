#include "display/build.h"
#include "frontend/game_program.h"
#include "host/run.h"

int main(int argc, char **argv) {
  return host::run(argc, argv, {"KXCOLOR", pc::Adapter::cga}, [] {
    select_build(DisplayAdapter::cga);
    return game_program();
  });
}
