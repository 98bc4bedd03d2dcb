// native/live/: a run streamed to the hall of fame as it is played. The
// recording's lines as the hall takes them (live_lines.h), a small HTTP
// client (hall_client.h), and the stream's thread beside the machine
// (live_stream.h).
//
// The lines of a live run as the hall takes them: the opening (what the
// recording holds before the run's first batch), then the timed lines, each
// with the lines without a tick written just before it. The hall counts
// timed lines; a batch from count N is every timed line from the N-th on.
// A line without a tick is sent only with the timed line after it, so that
// a batch sent again from the same count always carries the same lines;
// until then the tick a batch says the game has reached stays before it.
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
  // One line of the recording, without its newline; `reached`: the timer
  // interrupts served when it was written.
  void add(const std::string &line, uint32_t reached);
  // The machine has served interrupt `tick`: every line of an earlier tick
  // has been written.
  void reached(uint32_t tick);
  // The opening is sent: lines from now on go to batches.
  void close_opening() { opening_closed_ = true; }
  bool opening_closed() const { return opening_closed_ || !entries_.empty(); }
  const std::string &opening() const { return opening_; }
  size_t timed_count() const { return entries_.size(); }
  // The run's quit line has been written.
  bool ended() const { return ended_; }

  struct Batch {
    size_t seq = 0;       // timed lines the hall has before it
    size_t count = 0;     // timed lines in it
    uint32_t through = 0; // every line of a tick up to this one is in it or before
    std::string body;
  };
  // The batch that follows the hall's first `have` timed lines.
  Batch batch_from(size_t have) const;

private:
  std::string opening_;
  bool opening_closed_ = false;
  std::vector<std::string> entries_; // a timed line, after the untimed ones before it
  std::string pending_;              // lines without a tick since the last timed line
  uint32_t pending_since_ = 0;       // the interrupts served when the first was written
  uint32_t reached_ = 0;
  bool ended_ = false;
  uint32_t end_tick_ = 0; // the quit's
};

} // namespace host
