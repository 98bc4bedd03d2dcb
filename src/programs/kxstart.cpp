// KXSTART: the adapter selection launcher.
#include "host/entry.h"
#include "launcher/launcher.h"

int main(int argc, char **argv) {
  return host::run(argc, argv, {"KXSTART", pc::Adapter::colour_text}, &launcher_main);
}
