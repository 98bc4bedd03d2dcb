/*
 * Holds one live run's lines and checks each incoming batch before keeping any of it. take skips
 * the lines a resent batch repeats, refuses a gap, non-ASCII text, ticks at or before an earlier
 * batch's `through`, a recording grown past max_bytes_ and anything the script reader rejects.
 * Every refusal returns before any member changes; only after all checks does it append lines and
 * move `through`, the live mark and the end. restore rebuilds the derived fields (byte count, last
 * timed line, through_said_) from stored lines, and recording() joins the opening and lines into
 * one script.
 */
#include "hall/live_run.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "hall/recording_check.h"
#include "host/run/script/script.h"

namespace hall {

namespace {

bool timed(const std::string &line) {
  size_t start = line.find_first_not_of(" \t");
  return start != std::string::npos && std::isdigit(static_cast<unsigned char>(line[start]));
}

// The tick a timed line starts with (past any count a tick can be: more).
int64_t tick_of(const std::string &line) {
  size_t start = line.find_first_not_of(" \t");
  int64_t tick = 0;
  // Digits are accumulated until the value passes INT32_MAX, then INT64_MAX is returned, so the
  // tick cannot overflow and such a line is later than any `through`; "120 key a" gives 120.
  for (size_t i = start; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i)
    if ((tick = tick * 10 + (line[i] - '0')) > INT32_MAX)
      return INT64_MAX;
  return tick;
}

std::string verb_of(const std::string &line) {
  // The verb is the second blank-separated word: "120 note load" gives "note"; a line with one
  // word gives "".
  size_t tick_end = line.find_first_of(" \t", line.find_first_not_of(" \t"));
  if (tick_end == std::string::npos)
    return "";
  size_t start = line.find_first_not_of(" \t", tick_end);
  if (start == std::string::npos)
    return "";
  size_t end = line.find_first_of(" \t", start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

BatchAnswer refused(int status, std::string error, int64_t have) {
  return {status, std::move(error), have};
}

} // namespace

bool ahead_of_clock(int64_t through, LiveRun::Clock::duration elapsed) {
  // kTicksPerSecond is about 18.2, so a `through` of 1820 ticks is about 100 s of game: a batch
  // arriving 90 s after the start is ahead (90 < 98), and one arriving at 99 s is not.
  double game_seconds = static_cast<double>(through) / kTicksPerSecond;
  double allowance = std::chrono::duration<double>(kLiveAllowance).count();
  return std::chrono::duration<double>(elapsed).count() < game_seconds - allowance;
}

std::vector<std::string> batch_lines(const std::string &body) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < body.size();) {
    // With no newline, find gives npos and min clamps it to the end, so a last line without '\n'
    // is still taken and `start` then passes the end.
    size_t end = std::min(body.find('\n', start), body.size());
    std::string line = body.substr(start, end - start);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos)
      lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

BatchAnswer LiveRun::take(const LiveBatch &batch, Clock::time_point now) {
  std::vector<std::string> lines = batch_lines(batch.body);
  auto count = static_cast<int64_t>(lines.size());
  if (batch.seq < 0 || batch.through < 0)
    return refused(422, "seq and through are counts from 0", have());
  // `seq` above `have` is a gap; `seq` at or below it is allowed, as a batch sent again.
  if (batch.seq > have())
    return refused(409, "", have()); // a gap: the sender goes on from what the hall has
  // After the end a pure resend is answered 200 so the sender can finish; a batch with any new
  // line is refused.
  if (ended_)
    return batch.seq + count <= have() ? BatchAnswer{200, "", have()}
                                       : refused(410, "the run has ended", have());
  if (batch.through > kMaxTicks)
    return refused(413, "longer than the four hours a hall replays", have());

  // A batch sent again: only what the hall does not have yet is new.
  std::vector<std::string> fresh(lines.begin() + std::min(have() - batch.seq, count), lines.end());
  // The opening and the last timed line go before the fresh lines so the reader parses them in
  // context; only `fresh` is kept.
  std::string text = opening_ + "\n" + last_timed_line_ + "\n";
  for (const std::string &line : fresh) {
    for (char c : line)
      if (static_cast<unsigned char>(c) >= 0x80)
        return refused(422, "a recording is plain ASCII text", have());
    // The replay in step and the watchers have played that tick already:
    // taken, the line would be played later than the recording says.
    if (through_said_ && timed(line) && tick_of(line) <= through_)
      return refused(422, "a line at a tick an earlier batch was through", have());
    text += line + "\n";
  }
  size_t fresh_bytes = 0;
  for (const std::string &line : fresh)
    fresh_bytes += line.size() + 1;
  // bytes_ counts the opening plus each line and its newline, as recording() writes them.
  if (bytes_ + fresh_bytes > max_bytes_)
    return refused(413, "a run is at most " + std::to_string(max_bytes_) + " bytes, as an upload",
                   have());
  std::vector<host::Action> actions;
  host::RecordedRun run;
  std::string error;
  if (!host::parse_script_text(text, "batch", actions, error, &run))
    return refused(422, "damaged: " + error, have());
  bool quit = false;
  for (const host::Action &action : actions) {
    if (action.kind == host::Action::Kind::saved)
      return refused(422, "a saved state, not a run from power on", have());
    // Skipped when nothing is fresh, since the actions then come only from the context lines,
    // which an earlier batch already placed.
    if (action.tick > batch.through && !fresh.empty())
      return refused(422, "a line after the tick the batch is through", have());

    quit = quit || action.kind == host::Action::Kind::quit;
  }

  for (const std::string &line : fresh) {
    // The live mark is only ever cleared here or at 656; restore is the only other place that sets
    // it.
    if (verb_of(line) == "note")
      live_mark_ = false; // a load, a rewind or a take-over
    if (timed(line))
      last_timed_line_ = line;
    bytes_ += line.size() + 1;
    lines_.push_back(line);
  }
  through_said_ = true;
  // `through` only moves forward; a batch with a lower one keeps the old value and is not tested
  // against the clock.
  if (batch.through > through_) {
    through_ = batch.through;
    if (ahead_of_clock(through_, now - started_))
      live_mark_ = false;
  }
  last_batch_ = now;
  // Once ended, every later batch is 410 unless it is a pure resend.
  if (quit)
    ended_ = true;
  return {200, "", have()};
}

void LiveRun::restore(std::vector<std::string> lines, int64_t through, bool live_mark, bool ended,
                      Clock::time_point last_batch) {
  lines_ = std::move(lines);
  // Counted as the constructor does, from the opening's size without a newline.
  bytes_ = opening_.size();
  for (const std::string &line : lines_)
    bytes_ += line.size() + 1;
  last_timed_line_.clear();
  // Scans backwards and stops at the first timed line found.
  for (auto line = lines_.rbegin(); line != lines_.rend() && last_timed_line_.empty(); ++line)
    if (timed(*line))
      last_timed_line_ = *line;
  through_ = through;
  // A stored run with no lines and a `through` of 0 counts as never told, so a tick-0 line is
  // still accepted.
  through_said_ = through > 0 || !lines_.empty();
  live_mark_ = live_mark;
  ended_ = ended;
  last_batch_ = last_batch;
}

std::string LiveRun::recording() const {
  std::string text = opening_;
  // The newline is added only when the opening lacks one.
  if (!text.empty() && text.back() != '\n')
    text += '\n';
  for (const std::string &line : lines_)
    text += line + "\n";
  return text;
}

} // namespace hall
