#include "host/video/writer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "host/picture/look_scaler.h"
#include "host/picture/render.h"
#include "host/run/outputs/video_protocol.h"
#include "host/video/encoder.h"
#include "host/video/frame_clock.h"

namespace host::video {

namespace {

class Writer {
public:
  explicit Writer(int fd) : fd_(fd) {}
  int run();

private:
  bool start();
  bool picture(const MessageHeader &header);
  bool sound(const MessageHeader &header);
  bool end(pc::Time time);
  // The frames whose moment comes before `time`, showing the picture held.
  bool frames_before(pc::Time time);
  bool silence_to(pc::Time time);
  void reply(const std::string &line) { write_all(fd_, line.data(), line.size()); }
  // Tells the program, completes the file as far as it can and waits for
  // the program to let go.
  int failed();

  int fd_;
  StartContent start_{};
  Encoder encoder_;
  Image image_;
  bool image_changed_ = true;
  LookScaler scaler_;
  std::vector<uint32_t> frame_;
  std::vector<Rect> drawn_;
  std::vector<char> content_;
};

int Writer::run() {
  if (!start())
    return failed();
  reply("ready\n");
  for (;;) {
    MessageHeader header;
    if (!read_all(fd_, &header, sizeof header)) {
      // The program is gone without an end (interrupted): keep what came.
      encoder_.finish();
      return 0;
    }
    bool ok = true;
    switch (header.kind) {
    case MessageKind::picture:
      ok = picture(header);
      break;
    case MessageKind::sound:
      ok = sound(header);
      break;
    case MessageKind::end:
      if (!end(header.time))
        return failed();
      reply("done\n");
      return 0;
    default:
      return failed();
    }
    if (!ok)
      return failed();
  }
}

bool Writer::start() {
  MessageHeader header;
  if (!read_all(fd_, &header, sizeof header) || header.kind != MessageKind::start ||
      header.bytes < sizeof start_ || !read_all(fd_, &start_, sizeof start_))
    return false;
  std::string path(header.bytes - sizeof start_, '\0');
  if (!read_all(fd_, path.data(), path.size()))
    return false;
  scaler_ = LookScaler(start_.look == static_cast<int32_t>(Look::crt) ? Look::crt : Look::sharp);
  frame_.assign(static_cast<size_t>(start_.width) * start_.height, 0);
  return encoder_.open(path, static_cast<VideoKind>(start_.kind), start_.width, start_.height,
                       start_.sample_rate);
}

bool Writer::picture(const MessageHeader &header) {
  content_.resize(header.bytes);
  if (!read_all(fd_, content_.data(), content_.size()) || content_.size() < sizeof(PictureContent))
    return false;
  if (!frames_before(header.time))
    return false;
  PictureContent picture;
  std::memcpy(&picture, content_.data(), sizeof picture);
  if (picture.width != image_.width || picture.height != image_.height ||
      (picture.monochrome != 0) != image_.monochrome) {
    image_.width = picture.width;
    image_.height = picture.height;
    image_.monochrome = picture.monochrome != 0;
    image_.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 0);
  }
  size_t at = sizeof picture;
  for (int32_t i = 0; i < picture.runs; ++i) {
    RowRun run;
    if (content_.size() - at < sizeof run)
      return false;
    std::memcpy(&run, content_.data() + at, sizeof run);
    at += sizeof run;
    size_t bytes = static_cast<size_t>(run.count) * picture.width * 4;
    if (run.first < 0 || run.count < 0 || run.first + run.count > picture.height ||
        content_.size() - at < bytes)
      return false;
    std::memcpy(&image_.pixels[static_cast<size_t>(run.first) * picture.width],
                content_.data() + at, bytes);
    at += bytes;
  }
  image_changed_ = true;
  return true;
}

bool Writer::sound(const MessageHeader &header) {
  content_.resize(header.bytes);
  if (!read_all(fd_, content_.data(), content_.size()))
    return false;
  return encoder_.add_sound(reinterpret_cast<const int16_t *>(content_.data()),
                            content_.size() / 4);
}

bool Writer::end(pc::Time time) {
  if (!frames_before(time))
    return false;
  if (encoder_.frames() == 0 && !frames_before(frame_time(1)))
    return false;
  return silence_to(time) && encoder_.finish();
}

bool Writer::frames_before(pc::Time time) {
  while (frame_time(encoder_.frames()) < time) {
    // Without a card the sound is silence, kept level with the picture.
    if (!silence_to(frame_time(encoder_.frames())))
      return false;
    if (!image_changed_) {
      if (!encoder_.repeat_frame())
        return false;
      continue;
    }
    image_changed_ = false;
    if (image_.width > 0) {
      // The picture fills the frame as asked for; the crt look keeps 4:3
      // and whole scanlines, with black around.
      Rect area{0, 0, start_.width, start_.height};
      if (Rect crt = scaler_.area(image_, start_.width, start_.height);
          scaler_.look() == Look::crt && crt_fits(image_.height, crt.h))
        area = crt;
      if (!scaler_.matches(image_, area.w, area.h))
        std::fill(frame_.begin(), frame_.end(), 0u);
      drawn_.clear();
      scaler_.draw(image_, nullptr, area.w, area.h,
                   frame_.data() + static_cast<size_t>(area.y) * start_.width + area.x,
                   start_.width, drawn_);
    }
    if (!encoder_.add_frame(frame_.data(), start_.width))
      return false;
  }
  return true;
}

bool Writer::silence_to(pc::Time time) {
  if (start_.fm_card)
    return true;
  int64_t missing = sound_frames_at(time, start_.sample_rate) - encoder_.sound_frames();
  static const std::vector<int16_t> quiet(2 * 4096, 0);
  while (missing > 0) {
    size_t n = static_cast<size_t>(std::min<int64_t>(missing, 4096));
    if (!encoder_.add_sound(quiet.data(), n))
      return false;
    missing -= static_cast<int64_t>(n);
  }
  return true;
}

int Writer::failed() {
  std::string problem = encoder_.problem();
  if (problem.empty())
    problem = "the video writer lost its program";
  reply("error " + problem + "\n");
  encoder_.finish();
  // The program reads the line before it lets go: closing now could lose it.
  shutdown(fd_, SHUT_WR);
  char sink[4096];
  while (read(fd_, sink, sizeof sink) > 0) {
  }
  return 1;
}

} // namespace

int writer_main() {
  // Descriptors the program that spawned it held (the window's cable among
  // them) are not the writer's: the window must see the cable close when
  // the machine ends, whatever the writer is still doing.
  close_range(kWriterSocket + 1, ~0u, 0);
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  return Writer(kWriterSocket).run();
}

} // namespace host::video
