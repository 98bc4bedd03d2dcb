// The state reader on any bytes: a state file is a file a stranger may send.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/run/states/states.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  host::State state;
  std::string error;
  host::read_state_text(text, "fuzz.txt", state, error);
  return 0;
}
