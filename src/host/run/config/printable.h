// Text from outside (a script line, a file name, an option) as an error
// message may show it: a byte that is not printable ASCII would act on the
// terminal, so it is shown as \xHH, and a backslash as \\.
#pragma once
#include <string>
#include <string_view>

namespace host {

std::string printable(std::string_view text);

// At most `limit` bytes of `text`, with "..." where it was cut: a message
// quotes a line or a word from outside, which may be megabytes long.
std::string cut_short(std::string_view text, size_t limit = 80);

} // namespace host
