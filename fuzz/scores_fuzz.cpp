// The score file reader on any bytes: KESTRAX.SCR as a recording carries
// it, read from the machine's files in memory, and the table it gives shown
// in the state report.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/memory_files.h"
#include "scores/scores.h"
#include "world/state_report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  pc::memory_files::set({{kScoreFile, std::string(reinterpret_cast<const char *>(data), size)}});
  load_scores();
  game_state_json();
  return 0;
}
