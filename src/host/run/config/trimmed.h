// A settings line, a binding or a name without the blanks around it.
#pragma once
#include <string>
#include <string_view>

namespace host {

// `text` without leading and trailing spaces, tabs and carriage returns
// (a settings file written on another system ends its lines with them).
std::string trimmed(std::string_view text);

} // namespace host
