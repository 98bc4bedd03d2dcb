// The machine's time against the frames of a sound stream that began at
// machine time `origin`: kFmSampleRate frames a second, in 128 bits so
// that a run of days neither overflows nor drifts.
#pragma once
#include <cstdint>

#include "pc/machine.h"

namespace host {

// The frames the stream has played by machine time `time`.
inline uint64_t stream_frame_at(pc::Time origin, pc::Time time) {
  if (time <= origin)
    return 0;
  unsigned __int128 frames = static_cast<unsigned __int128>(time - origin) * pc::kFmSampleRate;
  return static_cast<uint64_t>(frames / pc::kTimePerSecond);
}

// The machine time at which the stream reaches `frame`.
inline pc::Time stream_time_at(pc::Time origin, uint64_t frame) {
  unsigned __int128 time =
      static_cast<unsigned __int128>(frame) * pc::kTimePerSecond / pc::kFmSampleRate;
  return origin + static_cast<pc::Time>(time);
}

} // namespace host
