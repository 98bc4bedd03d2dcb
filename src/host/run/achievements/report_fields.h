// The top-level fields of a state report that the conditions read, found
// without parsing the rest: a report is tens of kilobytes a frame, most of
// it objects' tables no condition reads, and the window reads one every
// frame. Only the kept fields' values are parsed.
#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace host {

// The object `text` holds, with only `keep`'s top-level keys; nullopt when
// `text` is not laid out as a flat walk can follow (not an object, a key
// with escapes, a kept value that does not parse). The values of the keys
// not kept are skipped by their brackets and quotes, not checked.
//
// `slots` names kept tables (arrays of objects) whose slots need only some
// of their fields: each slot keeps only those.
using SlotFields = std::map<std::string, std::set<std::string>>;
std::optional<nlohmann::json> kept_fields(std::string_view text, const std::set<std::string> &keep,
                                          const SlotFields &slots = {});

} // namespace host
