// The games a replay played, read from the log the programs write with
// --games-log (one JSON object a line, flat, as they write it).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "hall/store.h"

namespace hall {

// The entries of a games log, in order; nullopt when a line is not one the
// programs write.
std::optional<std::vector<Entry>> parse_games_log(const std::string &log);

// A name fit for the hall: printable ASCII, blanks at its ends taken off, at
// most 25 characters.
std::string clean_name(const std::string &name);

} // namespace hall
