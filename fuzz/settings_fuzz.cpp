// The settings reader on any bytes (the page checks its panel's text with
// it too).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/run/config/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > host::kMaxSettingsSize)
    return 0; // read_settings refuses it before the parser sees it
  std::string text(reinterpret_cast<const char *>(data), size);
  std::vector<std::string> options;
  std::string error;
  host::parse_settings(text, "kestrax.conf", options, error);
  return 0;
}
