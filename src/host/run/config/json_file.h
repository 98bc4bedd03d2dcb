// The player's small JSON files beside the game (unlocked achievements, best
// splits): read whole or not at all, written by a rename so that a crash
// mid-write leaves the last file whole.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace host {

// The JSON object in the file at `path`; a discarded value when there is
// none, it cannot be read as a regular file of at most 1 MiB, or it holds
// no object.
nlohmann::json read_json_object(const std::string &path);

// `value` into `path` (through `path`.new); false when it could not be.
bool write_json_file(const std::string &path, const nlohmann::json &value);

} // namespace host
