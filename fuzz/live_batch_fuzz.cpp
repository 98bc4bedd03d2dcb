// A live run's batches on any bytes: what a stranger posts to
// /api/live/ID, taken as the hall takes it (LiveRun::take and the script
// reader). The input is batches, each a line "@ SEQ THROUGH" followed by
// its body. Whatever comes, what the run keeps stays a recording the
// script reader takes whole, in order, plain ASCII, no line at a tick a
// batch before it was through, and a refused batch keeps nothing.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "hall/live_run.h"
#include "hall/recording_check.h"
#include "host/run/script/script.h"

namespace {

// "@ 12 34": a batch's numbers; false when the line is no header.
bool header(const std::string &line, int64_t &seq, int64_t &through) {
  if (line.size() < 2 || line[0] != '@')
    return false;
  char *end = nullptr;
  seq = std::strtoll(line.c_str() + 1, &end, 10);
  through = std::strtoll(end, nullptr, 10);
  return true;
}

std::vector<hall::LiveBatch> batches_of(const std::string &text) {
  std::vector<hall::LiveBatch> batches;
  size_t start = 0;
  while (start < text.size() && batches.size() < 64) {
    size_t end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    int64_t seq = 0, through = 0;
    if (header(line, seq, through))
      batches.push_back({seq, through, ""});
    else if (!batches.empty())
      batches.back().body += line + "\n";
  }
  return batches;
}

int64_t leading_tick(const std::string &line) {
  return std::strtoll(line.c_str() + line.find_first_not_of(" \t"), nullptr, 10);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string opening = "build b1\nprogram KXEGAHI\nfile KESTRAX.SCR none\n";
  auto start = hall::LiveRun::Clock::time_point{};
  hall::LiveRun run(opening, "KXEGAHI", start);
  run.set_max_bytes(64u << 10);
  std::vector<hall::LiveBatch> batches =
      batches_of(std::string(reinterpret_cast<const char *>(data), size));
  std::vector<int64_t> through_before; // for each kept line
  bool said = false;
  for (size_t i = 0; i < batches.size(); ++i) {
    std::vector<std::string> before = run.lines();
    int64_t through = run.through();
    hall::BatchAnswer answer = run.take(batches[i], start + std::chrono::seconds(i));
    if (answer.have != run.have() || run.have() < static_cast<int64_t>(before.size()))
      std::abort();
    if (answer.status != 200 && (run.lines() != before || run.through() != through))
      std::abort(); // refused, yet something kept
    if (run.through() > hall::kMaxTicks)
      std::abort();
    for (size_t n = before.size(); n < run.lines().size(); ++n)
      through_before.push_back(said ? through : -1);
    said = said || answer.status == 200;
  }
  // Nothing but a recording's lines got in.
  std::vector<host::Action> actions;
  host::RecordedRun recorded;
  std::string error;
  if (!host::parse_script_text(run.recording(), "live.txt", actions, error, &recorded))
    std::abort();
  for (size_t n = 0; n < run.lines().size(); ++n) {
    const std::string &line = run.lines()[n];
    for (char c : line)
      if (static_cast<unsigned char>(c) >= 0x80)
        std::abort();
    bool timed = line.find_first_not_of(" \t") != std::string::npos &&
                 std::isdigit(static_cast<unsigned char>(line[line.find_first_not_of(" \t")]));
    if (timed && leading_tick(line) <= through_before[n])
      std::abort(); // a line in what the watchers have played already
  }
  return 0;
}
