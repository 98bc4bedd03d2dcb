// What the hall reads of a submitted recording before it replays it: a whole
// run from power on, of the hall's own build and a program it has. The
// replay plays `replayed`, the recording without its captures, so that no
// name the recording gives becomes a file.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace hall {

struct CheckedRecording {
  int status = 0;    // 0 when fine, else the HTTP status: 409, 413 or 422
  std::string error; // why, for the submitter
  std::string build, first_program;
  uint32_t ticks = 0; // the last action's tick: the run's length
  bool assisted = false;
  std::vector<std::string> machine_options; // --no-fm, --mpu401 as recorded
  std::string replayed;
};

// The longest run the hall replays: four hours of ticks.
constexpr uint32_t kMaxTicks = 4 * 3600 * 182 / 10;

// The most game time one address may have queued or being verified at
// once: one longest run, or many shorter ones. It bounds the work one
// client can put before others' submissions.
constexpr int64_t kMaxQueuedTicks = kMaxTicks;

// `programs`: the names the hall can start (KXSTART, KXEGAHI, ...).
CheckedRecording check_recording(const std::string &text, const std::string &build,
                                 const std::set<std::string> &programs);

} // namespace hall
