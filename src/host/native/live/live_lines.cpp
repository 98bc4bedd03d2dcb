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

void LiveLines::add(const std::string &line, uint32_t reached) {
  if (!is_timed_line(line)) {
    if (!opening_closed()) {
      opening_ += line + "\n";
    } else {
      if (pending_.empty())
        pending_since_ = reached;
      pending_ += line + "\n";
    }
    return;
  }
  entries_.push_back(pending_ + line + "\n");
  pending_.clear();
  size_t space = line.find(' ');
  if (space != std::string::npos && line.compare(space, std::string::npos, " quit") == 0) {
    ended_ = true;
    end_tick_ = line_tick(line);
  }
}

void LiveLines::reached(uint32_t tick) {
  reached_ = std::max(reached_, tick);
}

LiveLines::Batch LiveLines::batch_from(size_t have) const {
  Batch batch;
  batch.seq = std::min(have, entries_.size());
  batch.count = entries_.size() - batch.seq;
  for (size_t i = batch.seq; i < entries_.size(); ++i)
    batch.body += entries_[i];
  // The interrupt being served may yet get lines: the one before is whole.
  uint32_t whole = reached_ > 0 ? reached_ - 1 : 0;
  if (!pending_.empty())
    whole = std::min(whole, pending_since_ > 0 ? pending_since_ - 1 : 0);
  // Nothing comes after the quit.
  if (ended_)
    whole = std::max(whole, end_tick_);
  batch.through = whole;
  return batch;
}

} // namespace host
