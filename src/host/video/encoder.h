// The video file through FFmpeg's libraries: pictures of 0x00RRGGBB pixels
// at a constant 60 frames a second and 16-bit stereo sound at the FM card's
// rate in; out .mp4 (H.264 in yuv420p and AAC at 48 kHz, the index at the
// front), .webm (VP9 and Opus at 48 kHz) or .mkv (H.264 in RGB without loss
// and FLAC at the card's own rate: the pixels and samples as they were).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "host/run/outputs/video_sink.h"

namespace host::video {

constexpr int kFramesPerSecond = 60;

class Encoder {
public:
  Encoder();
  ~Encoder();
  Encoder(const Encoder &) = delete;
  Encoder &operator=(const Encoder &) = delete;

  // Creates the file. False with problem() set.
  bool open(const std::string &path, VideoKind kind, int width, int height, int sample_rate);
  // The next picture: width x height pixels, `pitch` pixels from row to row
  // (converted to the codec's pixels, then encoded as the next frame). The
  // frames after it repeat it with repeat_frame().
  bool add_frame(const uint32_t *pixels, int pitch) {
    return convert(pixels, pitch) && repeat_frame();
  }
  bool convert(const uint32_t *pixels, int pitch);
  bool repeat_frame();
  // Interleaved stereo frames at the sample rate given to open().
  bool add_sound(const int16_t *frames, size_t count);
  // Encodes what is held back and completes the file; after a failed
  // write, completes it as far as the format allows.
  bool finish();
  int64_t frames() const;
  int64_t sound_frames() const; // as given to add_sound
  const std::string &problem() const;

private:
  struct State;
  std::unique_ptr<State> state_;
};

} // namespace host::video
