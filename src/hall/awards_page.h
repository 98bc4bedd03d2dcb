// The hall page's part on achievements and splits: every achievement with
// how many players have it, each name's achievements, each listed run's
// achievements and splits, and the best time of each part per program.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "hall/awards.h"
#include "hall/store.h"

namespace hall {

std::string awards_section(const std::map<std::string, std::vector<Entry>> &tables,
                           const std::vector<Award> &awards, const std::vector<RunSplit> &splits);

} // namespace hall
