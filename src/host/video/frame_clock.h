// The video's constant frame rate on the machine's clock: frame k shows the
// moment k/60 s after the run began, and the sound keeps to the same clock.
#pragma once
#include <cstdint>

#include "host/video/encoder.h"
#include "pc/machine.h"

namespace host::video {

constexpr pc::Time frame_time(int64_t frame) {
  return static_cast<pc::Time>(frame) * pc::kTimePerSecond / kFramesPerSecond;
}

// The sound frames at `rate` a second before `time`.
constexpr int64_t sound_frames_at(pc::Time time, int rate) {
  return static_cast<int64_t>(static_cast<unsigned __int128>(time) * static_cast<unsigned>(rate) /
                              pc::kTimePerSecond);
}

} // namespace host::video
