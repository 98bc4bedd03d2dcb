#include "display/build.h"
#include "host/entry.h"
#include "menus/game_program.h"

int main(int argc, char **argv) {
  return host::run(argc, argv, {"KXCOLOR", pc::Adapter::cga}, [] {
    select_build(DisplayAdapter::cga);
    return game_program();
  });
}
