/*
 * Checks the page's settings text in three steps: a size limit, then the shared settings parser
 * with its message, then a scan for refused names. Each line's name is its trimmed text before
 * '='. The first refused name found gives a message naming the file, the line's number and why. An
 * empty string means the page accepts the text.
 */
#include "host/page/page_settings.h"

#include <vector>

#include "host/run/config/printable.h"
#include "host/run/config/settings.h"
#include "host/run/config/trimmed.h"

namespace host {

namespace {

// A setting the page refuses, and the reason appended to its message.
struct Refused {
  const char *name;
  const char *why;
};

constexpr Refused kRefused[] = {
    {"scale", "the page fits the picture to the browser's window"},
    {"fullscreen", "the page's Full screen button (or F11) does it"},
    {"pause-unfocused", "the page does not stop the machine in a hidden tab yet"},
};

} // namespace

std::string check_page_settings(const std::string &text, const std::string &path) {
  // As the programs read the file: its size first, then every line.
  if (text.size() > kMaxSettingsSize)
    return printable(path) + " is larger than " + std::to_string(kMaxSettingsSize / 1024) +
           " KiB: not a settings file";
  std::vector<std::string> options;
  std::string error;
  if (!parse_settings(text, path, options, error))
    return error;
  size_t start = 0;
  // Lines count from 1. A text ending in a newline yields no empty last line, since start then
  // equals the size.
  for (int number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = trimmed(text.substr(start, end - start));
    start = end + 1;
    // A line without '=' makes find return npos, so the whole line is taken as the name.
    std::string name = trimmed(line.substr(0, line.find('=')));
    for (const Refused &refused : kRefused)
      if (name == refused.name)
        return printable(path) + ":" + std::to_string(number) + ": '" + name +
               "' does not apply in the page: " + refused.why;
  }
  return "";
}

} // namespace host
