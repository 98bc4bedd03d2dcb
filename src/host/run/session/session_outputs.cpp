// What the session writes: the run's files (logs, WAV, recording), the
// video, and the first output that fails, which ends the run.
#include <cstdio>

#include "host/picture/render.h"
#include "host/run/config/build_identity.h"
#include "host/run/outputs/video_writer_link.h"
#include "host/run/session/blink.h"
#include "host/run/session/session.h"

namespace host {

bool Session::open_outputs(std::string &error) {
  // The run so far: the program this one replaces hands it over in a file;
  // a state being loaded is its start.
  std::string so_far;
  if (options_.continuation.active && !options_.states.run_file.empty()) {
    std::string ignored;
    read_whole_file(options_.states.run_file, so_far, ignored);
    drop_handed_file(options_.states.run_file);
  } else if (state_) {
    so_far = state_->text;
  }
  if (!outputs_.open(so_far, build_identity(), error))
    return false;
  outputs_.achievements().set_script_notes(run_.notes, run_.note_ticks);
  outputs_.set_loading(loading_);
  if (!open_aids(error))
    return false;
  return options_.video.empty() || open_video(error);
}

bool Session::open_video(std::string &error) {
  VideoRequest request;
  request.program_name = name_;
  request.path = options_.video;
  video_kind_of(options_.video, request.kind);
  request.width = options_.video_width;
  request.height = options_.video_height;
  request.fm_card = options_.fm_card;
  request.look = options_.look;
  request.headless = options_.headless;
  request.script_end = schedule_.end();
  request.continuation = options_.continuation.video;
  video_ = video::WriterLink::open(request, error);
  return video_ != nullptr;
}

void Session::check_outputs() {
  const std::string *problem = outputs_.problem();
  if (!problem && video_ && !video_->problem().empty())
    problem = &video_->problem();
  if (!problem && speech_ && !speech_->problem().empty())
    problem = &speech_->problem();
  if (problem && !output_failed_) {
    output_failed_ = true;
    std::fprintf(stderr, "%s: %s\n", name_, problem->c_str());
  }
  if (output_failed_ && running_)
    throw pc::PowerOff{1};
}

void Session::send_picture() {
  if (!video_ || loading_)
    return; // a load shows nothing until its state's end
  // The sound up to the picture goes first, so the two stay together.
  pc::fm_render_to_now();
  // The window's blink phases, on the machine's clock.
  pc::Time now = pc::now();
  BlinkPhases blink = blink_phases(std::chrono::nanoseconds(
      static_cast<int64_t>(static_cast<double>(now) * 1e9 / pc::kTimePerSecond)));
  RenderSettings settings{options_.phosphor, blink.characters_on, blink.cursor_on};
  render(pc::scan_out(), font_, settings, video_image_);
  // A video is for watching: in the colours of the player's vision.
  if (options_.aids.colours != Vision::normal) {
    uint32_t last_in = 0, last_out = shown_colour(options_.aids.colours, 0);
    for (uint32_t &pixel : video_image_.pixels) {
      if (pixel != last_in) {
        last_in = pixel;
        last_out = shown_colour(options_.aids.colours, pixel);
      }
      pixel = last_out;
    }
  }
  video_->picture(now, video_image_);
  check_outputs();
}

void Session::fm_register_written(uint8_t reg, uint8_t value) {
  outputs_.fm_register_written(reg, value);
  check_outputs();
}

void Session::mpu_byte_received(bool command, uint8_t value) {
  outputs_.mpu_byte_received(command, value);
  check_outputs();
}

void Session::file_first_opened(const std::string &name,
                                const std::optional<std::string> &contents) {
  recorder_.file(name, contents);
  check_outputs();
}

void Session::fm_listeners_changed() {
  if (loading_)
    return; // the output starts where the load ends
  if (wants_fm_output())
    pc::fm_start_output();
  else
    pc::fm_stop_output();
}

void Session::fm_samples(const int16_t *frames, size_t count) {
  if (outputs_.loading())
    return; // the sound of a load is not heard
  outputs_.fm_samples(frames, count);
  if (video_)
    video_->sound(frames, count);
  check_outputs();
  play_samples(frames, count);
}

void Session::flush_outputs() {
  outputs_.flush();
  if (speech_)
    speech_->flush();
  std::fflush(stdout);
  std::fflush(stderr);
  check_outputs();
}

} // namespace host
