// The program's end of its video writer: starts the writer's process
// (kWriterProgram, beside the program) on a socket, or takes over
// the one the program it replaced by exec in place used, and sends it the
// pictures that changed and the sound.
//
// Headless, a full socket makes the program wait for the writer, so an
// export runs as fast as the encoding. In the window nothing waits: what
// the writer has not taken yet is kept and sent at the next picture.
#pragma once
#include <sys/types.h>

#include <memory>
#include <string>

#include "host/run/outputs/video_sink.h"

namespace host::video {

class WriterLink : public VideoSink {
public:
  // Null with a one-line `error` when the writer cannot start the file.
  static std::unique_ptr<VideoSink> open(const VideoRequest &request, std::string &error);
  ~WriterLink() override;

  void picture(pc::Time time, const Image &image) override;
  void sound(const int16_t *frames, size_t count) override;
  std::string hand_over() override;
  void finish(pc::Time end) override;
  const std::string &problem() const override { return problem_; }

private:
  explicit WriterLink(const VideoRequest &request) : request_(request) {}
  bool spawn(std::string &error);
  bool adopt(const std::string &continuation);
  void queue(int kind, pc::Time time, const void *content, size_t bytes);
  // Sends what is queued: all of it when `wait`, else what the socket takes.
  void send_queued(bool wait);
  // Reads the writer's lines; until the writer closes its end when `wait`.
  void read_replies(bool wait);
  void writer_gone();
  void show_progress(pc::Time time, bool last);

  VideoRequest request_;
  int fd_ = -1;
  pid_t pid_ = -1;
  int64_t started_ns_ = 0; // wall clock when the first program began the video
  bool finished_ = false;
  std::string queued_;
  size_t queued_at_ = 0;
  std::string replies_;
  bool done_ = false;
  Image sent_;
  std::string picture_content_;
  bool progress_ = false;
  int64_t last_progress_ns_ = 0;
  size_t progress_width_ = 0;
  std::string problem_;
};

} // namespace host::video
