// kx-video-writer: encodes what a program started with --video sends it.
#include "host/video/writer.h"

int main() {
  return host::video::writer_main();
}
