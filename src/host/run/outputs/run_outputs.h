// run/outputs/: what a run writes. The logs, the WAV file and the
// recording as the run goes (run_outputs.h, with output_file.h,
// wav_writer.h and games_log.h), the script's captures (capture.h), and
// the program's end of the video writer (video_sink.h,
// video_writer_link.h, video_protocol.h).
//
// The files a run writes as it goes: the FM register log, the MPU-401 log,
// the WAV file of the FM output, the games log and the recording. A file that cannot be
// written is named by problem(); the session ends the run on it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/run/achievements/achievements_watch.h"
#include "host/run/config/options.h"
#include "host/run/outputs/games_log.h"
#include "host/run/outputs/output_file.h"
#include "host/run/outputs/wav_writer.h"
#include "host/run/script/recorder.h"

namespace host {

class RunOutputs {
public:
  RunOutputs(const char *program_name, const Options &options)
      : name_(program_name), options_(options), achievements_(program_name, options) {}

  // Opens what the options ask for, appending when the run continues (or a
  // load goes on in it). The recording's text starts with `so_far`, the run
  // before this program; a run's first program names `build`. Returns false
  // with a one-line `error`.
  bool open(const std::string &so_far, const std::string &build, std::string &error);
  Recorder &recorder() { return recorder_; }
  AchievementsWatch &achievements() { return achievements_; }
  // While a state loads, its run is being re-made: nothing is written.
  void set_loading(bool loading);
  bool loading() const { return loading_; }

  void fm_register_written(uint8_t reg, uint8_t value);
  void mpu_byte_received(bool command, uint8_t value);
  void fm_samples(const int16_t *frames, size_t count);
  // A finished picture: the games log looks at the game.
  void picture_finished();
  // The games log's game so far (GamesLog::progress).
  std::string game_progress() const { return games_log_.progress(); }
  void flush();
  void close();
  // Closed without a last write: another process goes on with the files
  // (each was flushed before it was shared).
  void abandon();

  // The lines open() adds to the run's text after `so_far`: a run's first
  // program names itself, its machine and `build`; a program started in
  // place of another continues the run.
  static std::string opening_lines(const char *program_name, const Options &options, bool continues,
                                   const std::string &build);
  // The first file that could not be written, as a one-line message;
  // nullptr while all are well.
  const std::string *problem() const;

private:
  const char *name_;
  const Options &options_;
  OutputFile opl_log_;
  OutputFile mpu_log_;
  WavWriter wav_;
  GamesLog games_log_;
  AchievementsWatch achievements_;
  Recorder recorder_;
  bool loading_ = false;
};

} // namespace host
