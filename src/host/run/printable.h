// Text from outside (a script line, a file name, an option) as an error
// message may show it: a byte that is not printable ASCII would act on the
// terminal, so it is shown as \xHH, and a backslash as \\.
#pragma once
#include <string>
#include <string_view>

namespace host {

std::string printable(std::string_view text);

} // namespace host
