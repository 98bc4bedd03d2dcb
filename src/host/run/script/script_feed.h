// A script read as it grows: the lines of a game still being played, which
// a replay kept in step with it takes as they come. A descriptor says how
// far the script's lines reach ("TICKS BYTES": every line of the first
// TICKS ticks is in its first BYTES bytes); its end says that the script
// is whole. The run waits here before a tick whose lines are not all in,
// and says how far it has come back on the same descriptor.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/run/config/options.h"
#include "host/run/script/script.h"

namespace host {

class ScriptFeed {
public:
  // `follow`: the descriptor, and how far the script read so far reaches;
  // `last_tick`: the tick of its last line.
  ScriptFeed(std::string path, const FollowOptions &follow, uint32_t last_tick)
      : path_(std::move(path)), follow_(follow), last_tick_(last_tick) {}

  // Every line of `tick` is in, or none will come any more.
  bool has(uint32_t tick) const { return ended_ || follow_.known_ticks > tick; }
  // More lines may come.
  bool open() const { return !ended_; }
  // Waits until the lines of `tick` are in or the feed ends; the actions
  // and files that came meanwhile are added to `actions` and `run`. False
  // with a one-line `error` when the script cannot be read or a line is
  // not a recording's.
  bool wait_for(uint32_t tick, std::vector<Action> &actions, RecordedRun &run, std::string &error);
  // A line back to whoever feeds the script; dropped rather than waited on.
  void report(const std::string &line);
  // What a program started in place of this one takes on.
  const FollowOptions &place() const { return follow_; }

private:
  // Reads what the descriptor says (waiting for it); false at its end.
  bool read_notices();
  bool read_lines(size_t bytes, std::vector<Action> &actions, RecordedRun &run, std::string &error);

  std::string path_;
  FollowOptions follow_;
  std::string pending_; // a notice not yet whole
  size_t told_bytes_ = 0;
  uint32_t told_ticks_ = 0;
  bool ended_ = false;
  uint32_t last_tick_; // of the lines read so far
};

} // namespace host
