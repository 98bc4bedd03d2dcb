// native/live/: a run streamed to the hall of fame as it is played. The
// recording's lines as the hall takes them (live_lines.h), a small HTTP
// client (hall_client.h), and the stream's thread beside the machine
// (live_stream.h).
//
// The lines of a live run as the hall takes them (docs/hall.md, "Live
// runs"): the opening (what the recording holds before the run's first
// batch), then every further line, timed or not; the hall counts them, and
// a batch from count N is the lines from the N-th on. A batch says the tick
// the game has reached: every line up to it is in the batch or before, and
// none after it, so a line of the interrupt being served waits for the next.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// "123 key 0x1C0D", "123+4500 quit": a line with a tick.
bool is_timed_line(const std::string &line);
// The tick a timed line names.
uint32_t line_tick(const std::string &line);

class LiveLines {
public:
  // One line of the recording, without its newline (a blank one is none).
  void add(const std::string &line);
  // The machine serves interrupt `tick`: every line of an earlier tick has
  // been written.
  void reached(uint32_t tick);
  // The opening is sent: lines from now on go to batches.
  void close_opening() { opening_closed_ = true; }
  bool opening_closed() const { return opening_closed_ || !lines_.empty(); }
  const std::string &opening() const { return opening_; }
  size_t opening_lines() const { return opening_count_; }
  size_t count() const { return lines_.size(); }
  // The run's quit line has been written.
  bool ended() const { return ended_; }

  struct Batch {
    size_t seq = 0;       // lines the hall has before it
    size_t count = 0;     // lines in it
    uint32_t through = 0; // every line up to this tick is in it or before, none after
    std::string body;
  };
  // The batch that follows the hall's first `have` lines.
  Batch batch_from(size_t have) const;

private:
  std::string opening_;
  size_t opening_count_ = 0;
  bool opening_closed_ = false;
  std::vector<std::string> lines_;
  std::vector<int64_t> ticks_; // each line's tick; -1 for one without
  uint32_t reached_ = 0;
  bool ended_ = false;
  uint32_t end_tick_ = 0; // the quit's
};

} // namespace host
