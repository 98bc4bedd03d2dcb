/*
 * Serves the machine's host callbacks for one run. Script actions run in tick order: keystroke
 * actions are pressed as soon as their tick comes, while captures and quit wait in a queue until a
 * frame is finished or the program waits for a key. OPL register writes and MPU bytes go to text
 * logs stamped with the tick, and FM samples go to the WAV file and to play_samples().
 * exec_program() packs the keyboard buffer, clock and script position into continuation options
 * for the new program, whose constructor and start() take them up again.
 */
#include "host/session.h"

#include <unistd.h>

#include <cstring>

#include "host/cp437.h"
#include "host/png.h"
#include "host/render.h"
#include "pc/keyboard.h"

namespace host {

namespace {

// An empty path means no log: null with error untouched. The "e" mode is glibc's close-on-exec
// flag, so an exec'd program reopens the file itself.
FILE *open_log(const std::string &path, bool append, std::string &error) {
  if (path.empty())
    return nullptr;
  FILE *file = std::fopen(path.c_str(), append ? "ae" : "we");
  if (!file)
    error = "cannot write " + path + ": " + std::strerror(errno);
  return file;
}

bool write_file(const std::string &path, const std::string &content) {
  // close-on-exec, like the logs.
  FILE *file = std::fopen(path.c_str(), "wbe");
  if (!file)
    return false;
  bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  // fclose can fail when buffered data is written out, so its result counts as well as fwrite's.
  return std::fclose(file) == 0 && ok;
}

} // namespace

Session::Session(const char *program_name, const Options &options, std::vector<Action> actions,
                 const Font &font)
    : name_(program_name), options_(options), font_(font), actions_(std::move(actions)) {
  // A continued run takes up the script where the previous program left it; positions beyond this
  // script are dropped.
  const Continuation &continuation = options.continuation;
  if (continuation.active) {
    next_ = std::min(continuation.script_next, actions_.size());
    for (size_t due : continuation.script_due)
      if (due < actions_.size())
        due_.push_back(due);
  }
}

Session::~Session() {
  if (opl_log_)
    std::fclose(opl_log_);
  if (mpu_log_)
    std::fclose(mpu_log_);
}

bool Session::open_outputs(std::string &error) {
  // open_outputs relies on error being empty on entry, since open_log only sets it on failure.
  bool append = options_.continuation.active;
  opl_log_ = open_log(options_.opl_log, append, error);
  if (!error.empty())
    return false;
  mpu_log_ = open_log(options_.mpu_log, append, error);
  if (!error.empty())
    return false;
  if (!options_.wav.empty() && !wav_.open(options_.wav, pc::kFmSampleRate, append)) {
    error = "cannot write " + options_.wav + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void Session::start() {
  for (uint16_t word : options_.continuation.keys)
    pc::key_arrive(word);
  // In a continued run the tick is not 0, so every action up to the inherited tick runs now.
  run_actions_until(pc::ticks());
}

void Session::finish() {
  pc::fm_render_to_now();
  sound_finished();
  wav_.close();
  flush_outputs();
}

void Session::run_actions_until(uint32_t tick) {
  for (; next_ < actions_.size() && actions_[next_].tick <= tick; ++next_) {
    const Action &action = actions_[next_];
    if (action.kind == Action::Kind::keys) {
      for (const Keystroke &key : action.keys)
        press(key);
    } else {
      // Captures and quit are only queued here; take_due_captures() runs them once a picture is
      // finished.
      due_.push_back(next_);
    }
  }
}

void Session::before_tick(uint32_t tick) {
  run_actions_until(tick);
}

void Session::frame_ready() {
  take_due_captures();
}

void Session::waiting_for_key() {
  take_due_captures();
}

void Session::take_due_captures() {
  while (!due_.empty()) {
    const Action &action = actions_[due_.front()];
    // Popped before running, so a capture that throws is not taken again.
    due_.pop_front();
    // Queued captures before the quit are taken first, since the queue keeps script order.
    if (action.kind == Action::Kind::quit)
      throw pc::PowerOff{0};
    capture(action);
  }
}

void Session::capture(const Action &action) {
  bool ok = true;
  if (action.kind == Action::Kind::state) {
    ok = write_file(action.file, pc::report_state() + "\n");
  } else {
    pc::Picture picture = pc::scan_out();
    if (action.kind == Action::Kind::text) {
      // A text capture outside text mode only warns; the run goes on.
      if (picture.kind != pc::Picture::Kind::text) {
        std::fprintf(stderr, "%s: %s:%d: the screen is not in text mode; %s not written\n", name_,
                     options_.script.c_str(), action.line, action.file.c_str());
        return;
      }
      ok = write_file(action.file, text_dump(picture.text));
    } else {
      Image image;
      render(picture, font_, RenderSettings{options_.phosphor, true, true}, image);
      ok = write_png(action.file, image.width, image.height, image.pixels.data());
    }
  }
  if (!ok) {
    std::fprintf(stderr, "%s: cannot write %s\n", name_, action.file.c_str());
    // A capture that cannot be written ends the run with status 1.
    throw pc::PowerOff{1};
  }
}

void Session::fm_register_written(uint8_t reg, uint8_t value) {
  if (opl_log_)
    std::fprintf(opl_log_, "%u 0x%02X 0x%02X\n", pc::ticks(), reg, value);
}

void Session::mpu_byte_received(bool command, uint8_t value) {
  if (mpu_log_)
    std::fprintf(mpu_log_, "%u %s 0x%02X\n", pc::ticks(), command ? "command" : "data", value);
}

void Session::fm_samples(const int16_t *frames, size_t count) {
  wav_.write(frames, count);
  play_samples(frames, count);
}

void Session::flush_outputs() {
  if (opl_log_)
    std::fflush(opl_log_);
  if (mpu_log_)
    std::fflush(mpu_log_);
  wav_.flush();
  std::fflush(stdout);
  std::fflush(stderr);
}

void Session::exec_program(const std::string &path) {
  // A path that cannot be executed is ignored and the program continues.
  if (access(path.c_str(), X_OK) != 0)
    return;
  Continuation continuation;
  continuation.active = true;
  // Sound is rendered up to now, so the WAV holds everything before the new program appends to it.
  pc::fm_render_to_now();
  // DOS keeps the keyboard buffer across the exec: take it along.
  for (uint16_t word; pc::keyboard::take(word);)
    continuation.keys.push_back(word);
  continuation.time = pc::now();
  continuation.ticks = pc::ticks();
  continuation.script_next = next_;
  continuation.script_due.assign(due_.begin(), due_.end());
  // Buffered log and WAV data must reach the files before exec, since the new process appends
  // after them.
  flush_outputs();
  sound_finished();

  std::vector<std::string> args{path};
  args.insert(args.end(), options_.passed_on.begin(), options_.passed_on.end());
  for (std::string &option : continuation_options(continuation))
    args.push_back(std::move(option));
  std::vector<char *> argv;
  // argv points into args, which stays alive through execv.
  for (std::string &arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  // execv returns only on failure.
  execv(path.c_str(), argv.data());

  // Nothing started: the program goes on as before.
  for (uint16_t key : continuation.keys)
    pc::key_arrive(key);
}

} // namespace host
