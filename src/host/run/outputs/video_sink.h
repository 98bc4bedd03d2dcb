// --video FILE: the run's pictures and sound go to a video file. The
// session hands them to a sink, the program's end of the video writer
// (video_writer_link.h), whose process alone links FFmpeg's libraries
// (src/host/video/).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "host/picture/crt_look.h"
#include "host/picture/render.h"
#include "pc/machine.h"

namespace host {

enum class VideoKind { mp4, webm, mkv };

// The kind a file name asks for by its extension; false for any other.
bool video_kind_of(const std::string &path, VideoKind &kind);

// The picture's default size: 4:3 inside 1080p.
constexpr int kVideoWidth = 1440, kVideoHeight = 1080;

struct VideoRequest {
  const char *program_name = "";
  std::string path;
  VideoKind kind = VideoKind::mkv;
  int width = kVideoWidth, height = kVideoHeight;
  bool fm_card = true; // without one the sound is silence
  Look look = Look::sharp;
  bool headless = true;     // shows its progress on a terminal
  pc::Time script_end = 0;  // the script's last action (0: no script)
  std::string continuation; // the writer a program replaced by exec used
};

class VideoSink {
public:
  virtual ~VideoSink() = default;
  // A finished picture at `time`; it shows from then until the next one.
  virtual void picture(pc::Time time, const Image &image) = 0;
  // FM output: interleaved stereo frames at pc::kFmSampleRate.
  virtual void sound(const int16_t *frames, size_t count) = 0;
  // Before an exec in place: everything sent. Returns what the next
  // program needs to go on in the same file (VideoRequest::continuation).
  virtual std::string hand_over() = 0;
  // The run has ended at `end`: the file is completed.
  virtual void finish(pc::Time end) = 0;
  // "cannot write FILE: REASON" once writing failed; empty until then.
  virtual const std::string &problem() const = 0;
};

} // namespace host
