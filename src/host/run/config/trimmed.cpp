/*
 * Strips spaces, tabs and carriage returns from both ends of a view.
 */
#include "host/run/config/trimmed.h"

namespace host {

std::string trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r";
  size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos)
    return "";
  // find_last_not_of cannot be npos here, because first already found a byte that is not blank.
  return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

} // namespace host
