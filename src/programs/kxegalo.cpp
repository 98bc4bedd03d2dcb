#include "display/build.h"
#include "frontend/game_program.h"
#include "host/run.h"

int main(int argc, char **argv) {
  return host::run(argc, argv, {"KXEGALO", pc::Adapter::ega}, [] {
    select_build(DisplayAdapter::ega_lo);
    return game_program();
  });
}
