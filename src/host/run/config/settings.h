// The player's settings file, ${XDG_CONFIG_HOME:-~/.config}/kestrax/kestrax.conf:
// lasting host options as `name=value` lines (`scale=3`, `fullscreen=yes`),
// `#` starting a comment. They go before the command line, which wins.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace host {

// Where the settings file is; empty when neither XDG_CONFIG_HOME nor HOME
// names an absolute folder.
std::string settings_path();

// Turns the text of a settings file into command-line options ("--scale=3",
// "--fullscreen"). On a bad line returns false with a one-line `error`
// naming `path` and the line.
bool parse_settings(const std::string &text, const std::string &path,
                    std::vector<std::string> &options, std::string &error);

// A settings file is small: anything larger is not one.
constexpr size_t kMaxSettingsSize = 64 * 1024;

// Reads the settings file at `path`; a missing file gives no options, and
// so does one in a folder that may not be searched, with a one-line
// `warning`. Anything but a regular file of at most kMaxSettingsSize bytes
// is an error.
bool read_settings(const std::string &path, std::vector<std::string> &options, std::string &error,
                   std::string &warning);

// argv with the settings file's options put before the command line's.
// A program started by exec in place reads no file: its predecessor passed
// on the options it ran with, the settings among them.
bool arguments_with_settings(int argc, char **argv, std::vector<std::string> &arguments,
                             std::string &error, std::string &warning);

} // namespace host
