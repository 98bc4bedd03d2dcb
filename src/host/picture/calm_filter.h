// The calm picture: a change of most of the picture's brightness is
// softened into a fade of a third of a second, so that the picture shown
// never flashes (flash_detector.h); a one-tick full-screen flash barely
// shows. Outside such changes the picture is shown as it is.
#pragma once
#include <vector>

#include "host/picture/render.h"

namespace host {

class CalmFilter {
public:
  // The picture is `truth` at `seconds` (any clock that goes on; a new
  // picture or none). Returns true when shown() changed.
  bool update(const Image &truth, double seconds, bool truth_changed);
  const Image &shown() const { return shown_; }
  // A fade goes on: the host shows again soon even when nothing changes.
  bool calming() const { return calming_; }

private:
  Image shown_;
  std::vector<float> level_; // shown_, per channel, not rounded
  bool calming_ = false;
  double last_ = 0, quiet_since_ = 0;
};

} // namespace host
