// The page's settings: the same text as the settings file, kept in the
// browser's storage and checked by the same parser, with the same
// messages. The settings that mean nothing in a page are refused, with why.
#pragma once
#include <string>

namespace host {

// Where the page puts the stored text for the programs to read: the
// settings file under the page's XDG_CONFIG_HOME.
constexpr const char *kPageConfigHome = "/config";

// "" when `text` is good for the page; otherwise one line naming `path`
// and the line.
std::string check_page_settings(const std::string &text, const std::string &path);

} // namespace host
