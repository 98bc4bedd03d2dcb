/*
 * Sorts a recording's lines into the opening, kept as one text, and the lines after it, each
 * stored with its tick (-1 when untimed); batch_from cuts the stored lines into batches by the
 * tick the machine has reached.
 */
#include "host/native/live/live_lines.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace host {

bool is_timed_line(const std::string &line) {
  return !line.empty() && std::isdigit(static_cast<unsigned char>(line[0]));
}

uint32_t line_tick(const std::string &line) {
  return static_cast<uint32_t>(std::strtoul(line.c_str(), nullptr, 10));
}

void LiveLines::add(const std::string &line) {
  if (line.find_first_not_of(" \t\r") == std::string::npos)
    return;
  bool timed = is_timed_line(line);
  // After one line is stored, opening_closed() holds, so an untimed line can join the opening only
  // before any stored line.
  if (!timed && !opening_closed()) {
    opening_ += line + "\n";
    ++opening_count_;
    return;
  }
  lines_.push_back(line);
  ticks_.push_back(timed ? static_cast<int64_t>(line_tick(line)) : -1);
  size_t space = line.find(' ');
  // "123+4500 quit": from the first space the rest is exactly " quit".
  if (timed && space != std::string::npos && line.compare(space, std::string::npos, " quit") == 0) {
    ended_ = true;
    end_tick_ = line_tick(line);
  }
}

void LiveLines::reached(uint32_t tick) {
  reached_ = std::max(reached_, tick);
}

LiveLines::Batch LiveLines::batch_from(size_t have) const {
  Batch batch;
  batch.seq = std::min(have, lines_.size());
  // The interrupt being served may yet get lines: the one before is whole.
  batch.through = reached_ > 0 ? reached_ - 1 : 0;
  if (ended_) // nothing comes after the quit
    batch.through = std::max(batch.through, end_tick_);
  size_t end = batch.seq;
  // Untimed lines (-1) pass once reached; ticks [3,-1,9,10] with have 0 and reached 10 give
  // through 9 and count 3.
  while (end < lines_.size() && ticks_[end] <= static_cast<int64_t>(batch.through))
    batch.body += lines_[end++] + "\n";
  batch.count = end - batch.seq;
  return batch;
}

} // namespace host
