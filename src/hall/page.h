// What the hall shows: the HTML page of the best entries of each program,
// and the same as JSON.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "hall/live_runs.h"
#include "hall/store.h"

namespace hall {

std::string escape_html(const std::string &text);
std::string json_string(const std::string &text);

// "12:34": a game's length in ticks of the timer (18.2 a second).
std::string game_length(int64_t ticks);

// One entry as a JSON object, with its addresses.
std::string entry_json(const Entry &entry);
std::string entries_json(const std::vector<Entry> &entries);

// The page: the runs being played ("Live now") and a table for each
// program. `watch` tells whether the page's player is served (the "Watch"
// links).
std::string hall_page(const std::map<std::string, std::vector<Entry>> &tables, bool watch,
                      const std::vector<LiveRunSummary> &live_now = {});

} // namespace hall
