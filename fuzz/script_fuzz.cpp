// The script and recording reader on any bytes: a recording is a file a
// stranger may send.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/run/script/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  std::vector<host::Action> actions;
  std::string error;
  host::RecordedRun run;
  host::parse_script_text(text, "fuzz.txt", actions, error, &run);
  // What a reader gives back is written out again as recordings write it.
  for (const auto &[name, contents] : run.files)
    host::format_file_contents(contents);
  return 0;
}
