// The options table written out for readers: the lists of the manual pages
// and docs/options.md, so that none of them can say other than the usage.
#pragma once
#include <string>

namespace host {

// The OPTIONS list of kestrax(6), in roff: every option the usage shows but
// --help, which the page tells of with the command's own.
std::string options_roff();

// The settings list of kestrax.conf(5), in roff: every option that is also a
// line of the settings file.
std::string settings_roff();

// docs/options.md, whole: every option the usage shows, its value, its
// setting if it has one, and its help.
std::string options_markdown();

} // namespace host
