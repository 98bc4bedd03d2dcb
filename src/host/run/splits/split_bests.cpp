/*
 * Keeps each program's best tick count per part, read from a JSON file at construction, lowered by
 * add and written back by save, and turns those bests plus the tracker's current part into the
 * split timer's text lines.
 */
#include "host/run/splits/split_bests.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "host/run/config/json_file.h"

namespace host {

using nlohmann::json;

SplitBests::SplitBests(std::string path) : path_(std::move(path)) {
  json file = read_json_object(path_);
  if (file.is_discarded())
    return;
  try {
    // A file whose shape is not program, then part, then ticks gives no bests at all rather than
    // some of them.
    best_ = file.get<std::map<std::string, std::map<std::string, uint32_t>>>();
  } catch (const json::exception &) {
    best_.clear();
  }
}

bool SplitBests::add(const std::string &program, const Split &split) {
  // operator[] makes a 0 entry for a new program or part, and 0 means no best, so the first time
  // of a part is always kept.
  uint32_t &best = best_[program][split.part];
  // A time equal to the best is not a new best.
  if (best != 0 && best <= split.ticks)
    return false;
  best = split.ticks;
  return true;
}

uint32_t SplitBests::best(const std::string &program, const std::string &part) const {
  auto p = best_.find(program);
  if (p == best_.end())
    return 0;
  auto b = p->second.find(part);
  return b == p->second.end() ? 0 : b->second;
}

uint32_t SplitBests::best_possible(const std::string &program) const {
  uint32_t sum = 0;
  auto p = best_.find(program);
  if (p != best_.end())
    for (const auto &[part, ticks] : p->second)
      sum += ticks;
  return sum;
}

bool SplitBests::save() const {
  return write_json_file(path_, json(best_));
}

std::string split_time(uint32_t ticks) {
  // A tick is 65536 cycles of the 1193182 Hz timer; tenths of a second.
  uint64_t tenths = (uint64_t(ticks) * 655360 + 596591) / 1193182;
  char text[32];
  std::snprintf(text, sizeof text, "%u:%02u.%u", unsigned(tenths / 600), unsigned(tenths / 10 % 60),
                unsigned(tenths % 10));
  return text;
}

namespace {

std::string wall_time(int64_t ms) {
  // Wall milliseconds are cut down to tenths, not rounded: 185900 ms gives 1859 tenths, shown as
  // "3:05.9".
  long long tenths = ms / 100;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld.%lld", tenths / 600, tenths / 10 % 60, tenths % 10);
  return text;
}

} // namespace

std::string split_wall_line(int64_t part_ms, int64_t game_ms) {
  return "wall " + wall_time(part_ms) + " / " + wall_time(game_ms);
}

std::vector<std::string> split_timer_lines(const SplitTracker &tracker, const SplitBests &bests,
                                           const std::string &program, uint32_t tick) {
  std::vector<std::string> lines;
  if (!tracker.running())
    return {"splits: waiting for play",
            "best possible " + split_time(bests.best_possible(program))};
  uint32_t now = tick - tracker.part_start();
  lines.push_back(tracker.part() + "  " + split_time(now));
  uint32_t best = bests.best(program, tracker.part());
  if (best == 0)
    lines.push_back("no best yet");
  else {
    // A time equal to the best shows as "-0:00.0".
    std::string delta(1, now > best ? '+' : '-');
    delta += split_time(now > best ? now - best : best - now);
    delta += " against best";
    lines.push_back(delta);
  }
  lines.push_back("best possible " + split_time(bests.best_possible(program)));
  return lines;
}

} // namespace host
