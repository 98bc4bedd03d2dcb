// kxhall stream: a recording sent to a hall as a live run, batch by batch,
// at the game's own pace or as fast as the hall takes it; after a gap
// (409) or a lost connection it goes on from the lines the hall has.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "hall/http_client.h"

namespace hall {

// A recording cut as a live run sends it: the opening, then each line with
// the tick it belongs to (a line without a tick: the tick before it).
struct StreamedRecording {
  std::string opening;
  struct Line {
    std::string text;
    int64_t tick = 0;
  };
  std::vector<Line> lines;
};

StreamedRecording cut_recording(const std::string &text);

enum class StreamPace { real, fast };

struct StreamResult {
  bool ok = false;
  std::string error;  // why not, for the user
  std::string start;  // the hall's answer to the start
  std::string status; // the verified submission's status, once known
  int resumes = 0;    // 409s and lost connections gone on from
};

// Sends `recording` to the first of `servers` (halls sharing one
// database), going on on the next when one is lost; waits (up to two
// minutes) for its verification when it ended.
StreamResult stream_recording(const std::vector<http::ServerAddress> &servers,
                              const StreamedRecording &recording, StreamPace pace,
                              const std::string &name);

} // namespace hall
