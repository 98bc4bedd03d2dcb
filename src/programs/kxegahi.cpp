#include "display/build.h"
#include "frontend/game_program.h"
#include "host/run.h"

int main(int argc, char **argv) {
  return host::run(argc, argv, {"KXEGAHI", pc::Adapter::ega}, [] {
    select_build(DisplayAdapter::ega_hi);
    return game_program();
  });
}
