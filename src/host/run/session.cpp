#include "host/run/session.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "host/picture/cp437.h"
#include "host/picture/png.h"
#include "host/picture/render.h"
#include "host/run/build_identity.h"
#include "host/run/printable.h"
#include "pc/keyboard.h"

namespace host {

namespace {

// Keystrokes, the end of a state, and a quit at a fine time, act where they
// are due; captures (and a quit at a tick) wait for a finished picture.
bool acts_at_once(const Action &action) {
  return action.kind == Action::Kind::keys || action.kind == Action::Kind::saved ||
         (action.kind == Action::Kind::quit && action.after);
}

bool write_file(const std::string &path, const std::string &content) {
  FILE *file = std::fopen(path.c_str(), "wbe");
  if (!file)
    return false;
  bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  return std::fclose(file) == 0 && ok;
}

} // namespace

Session::Session(const char *program_name, const Options &options, std::vector<Action> actions,
                 const Font &font)
    : name_(program_name), options_(options), font_(font), actions_(std::move(actions)),
      stuck_(program_name), slot_(options.states.slot) {
  const Continuation &continuation = options.continuation;
  if (continuation.active) {
    next_ = std::min(continuation.script_next, actions_.size());
    for (size_t due : continuation.script_due)
      if (due < actions_.size())
        due_.push_back(due);
  }
}

bool Session::open_outputs(std::string &error) {
  bool append = options_.continuation.active || options_.states.append;
  if (!options_.opl_log.empty() && !opl_log_.open(options_.opl_log, append, error))
    return false;
  if (!options_.mpu_log.empty() && !mpu_log_.open(options_.mpu_log, append, error))
    return false;
  if (!options_.wav.empty()) {
    if (!wav_.open(options_.wav, pc::kFmSampleRate, append)) {
      error = cannot_write(options_.wav, errno);
      return false;
    }
    if (!wav_.problem().empty()) {
      error = wav_.problem();
      return false;
    }
  }
  // The run so far: the program this one replaces hands it over in a file;
  // a state being loaded is its start.
  bool continues = options_.continuation.active;
  std::string so_far;
  if (continues && !options_.states.run_file.empty()) {
    std::string ignored;
    read_whole_file(options_.states.run_file, so_far, ignored);
    drop_handed_file(options_.states.run_file);
  } else if (state_) {
    so_far = state_->text;
  }
  if (!recorder_.open(so_far, options_.record, continues, error))
    return false;
  recorder_.set_muted(loading_);
  if (continues) {
    recorder_.comment(std::string(name_) + " continues the run");
  } else {
    std::string machine =
        (options_.fm_card ? "" : " --no-fm") + std::string(options_.mpu401 ? " --mpu401" : "");
    recorder_.comment("recorded by " + std::string(name_) + "; play it again with --script FILE" +
                      machine);
    recorder_.build(build_identity());
  }
  recorder_.program(name_);
  if (!recorder_.problem().empty()) {
    error = recorder_.problem();
    return false;
  }
  return true;
}

void Session::start() {
  running_ = true;
  if (!run_.files.empty())
    pc::use_memory_files(run_.files);
  // Already recorded by the program that left them.
  for (uint16_t word : options_.continuation.keys)
    pc::key_arrive(word);
  run_actions(Moment::start, pc::now());
}

bool Session::finish() {
  running_ = false;
  pc::fm_render_to_now();
  sound_finished();
  wav_.close();
  opl_log_.close();
  mpu_log_.close();
  recorder_.close();
  std::fflush(stdout);
  check_outputs();
  return !output_failed_;
}

void Session::check_outputs() {
  for (const std::string *problem :
       {&opl_log_.problem(), &mpu_log_.problem(), &wav_.problem(), &recorder_.problem()})
    if (!problem->empty() && !output_failed_) {
      output_failed_ = true;
      std::fprintf(stderr, "%s: %s\n", name_, problem->c_str());
    }
  if (output_failed_ && running_)
    throw pc::PowerOff{1};
}

bool Session::is_due(const Action &action, Moment moment, pc::Time now) const {
  if (!action.after)
    return action.tick <= pc::ticks();
  // A fine time counts from an interrupt already served.
  uint32_t served = moment == Moment::tick ? pc::ticks() - 1 : pc::ticks();
  return action.tick <= served && tick_time(action.tick) + *action.after <= now;
}

void Session::run_actions(Moment moment, pc::Time now) {
  while (next_ < actions_.size()) {
    const Action &action = actions_[next_];
    // Never at a picture, where a recording could not name the moment.
    bool at_once = acts_at_once(action);
    if ((at_once && moment == Moment::picture) || !is_due(action, moment, now))
      return;
    ++next_;
    if (action.kind == Action::Kind::keys) {
      enter_keys(action.keys, moment, now);
      continue;
    }
    if (action.kind == Action::Kind::saved) {
      // The end of the state being loaded; in a script played as it is,
      // nothing.
      if (loading_ && next_ == state_->actions.size())
        go_live();
      continue;
    }
    recorder_.action(moment_time(moment, now), action);
    check_outputs();
    if (at_once)
      throw pc::PowerOff{0};
    due_.push_back(next_ - 1);
  }
}

// The moment the next keystroke or quit of the script is due, when its
// interrupt has been served; captures on the way wake nothing.
std::optional<pc::Time> Session::next_wake() const {
  for (size_t i = next_; i < actions_.size(); ++i) {
    const Action &action = actions_[i];
    if (action.tick > pc::ticks())
      return std::nullopt;
    if (!acts_at_once(action))
      continue;
    // A tick's keystrokes held back behind a fine time are due at once.
    return action.after ? tick_time(action.tick) + *action.after : pc::Time{0};
  }
  return std::nullopt;
}

void Session::enter_keys(const std::vector<Keystroke> &keys, Moment moment, pc::Time now) {
  std::vector<uint16_t> entered;
  for (const Keystroke &key : keys) {
    if (std::optional<HostKey> own = host_key_for(key)) {
      // Kept by the host; what entered before it is recorded first.
      recorder_.keys(moment_time(moment, now), entered);
      entered.clear();
      host_key(*own, moment, now);
      continue;
    }
    if (std::optional<uint16_t> word = press(key))
      entered.push_back(*word);
  }
  recorder_.keys(moment_time(moment, now), entered);
  check_outputs();
}

// How the recording names a moment: an interrupt as its tick, anything else
// as the time after the last interrupt served.
ScriptTime Session::moment_time(Moment moment, pc::Time now) const {
  uint32_t tick = pc::ticks();
  if (moment == Moment::tick)
    return {tick, std::nullopt};
  return {tick, now > tick_time(tick) ? now - tick_time(tick) : 0};
}

pc::Time Session::idle_until(pc::Time until) {
  pc::Time begin = pc::now();
  pc::Time limit = until;
  if (std::optional<pc::Time> wake = next_wake())
    limit = std::clamp(*wake, begin + 1, until);
  pc::Time reached;
  waiting_ = true;
  try {
    reached = std::clamp(wait_until(limit), begin, limit);
  } catch (const pc::PowerOff &off) {
    waiting_ = false;
    pressed_.clear();
    record_power_off(off, begin + 1);
    throw;
  }
  waiting_ = false;
  // A key enters after the halt began, never at its very moment, where a
  // poll may have been: the recording then names this halt alone.
  if (!pressed_.empty() && reached == begin)
    reached = begin + 1;
  run_actions(Moment::idle, reached);
  std::vector<Keystroke> pressed;
  pressed.swap(pressed_);
  enter_keys(pressed, Moment::idle, reached);
  return reached;
}

void Session::poll() {
  run_actions(Moment::poll, pc::now());
  try {
    on_poll();
  } catch (const pc::PowerOff &off) {
    record_power_off(off, pc::now());
    throw;
  }
}

void Session::key_pressed(const Keystroke &key) {
  if (waiting_)
    pressed_.push_back(key); // enters when the wait ends, at the time it reached
  else
    enter_keys({key}, Moment::poll, pc::now());
}

// The host ended the run (the window was closed): the recording ends there.
void Session::record_power_off(const pc::PowerOff &off, pc::Time now) {
  if (off.code == 0)
    recorder_.quit(moment_time(Moment::poll, now));
  else
    recorder_.comment("the host ended the run with status " + std::to_string(off.code));
}

void Session::before_tick(uint32_t tick) {
  (void)tick;
  run_actions(Moment::tick, pc::now());
}

void Session::frame_ready() {
  run_actions(Moment::picture, pc::now());
  take_due_captures();
  if (script_alone_ && pc::halted_for_key())
    stuck_.waits_for_key(script_done());
}

void Session::waiting_for_key() {
  run_actions(Moment::picture, pc::now());
  take_due_captures();
  if (script_alone_)
    stuck_.waits_for_key(script_done());
}

void Session::polled_empty_keyboard() {
  if (script_alone_)
    stuck_.polled_empty_keyboard(script_done());
}

void Session::take_due_captures() {
  while (!due_.empty()) {
    const Action &action = actions_[due_.front()];
    due_.pop_front();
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
      if (picture.kind != pc::Picture::Kind::text) {
        std::fprintf(stderr, "%s: %s:%d: the screen is not in text mode; %s not written\n", name_,
                     printable(options_.script).c_str(), action.line,
                     printable(action.file).c_str());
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
    std::fprintf(stderr, "%s: cannot write %s\n", name_, printable(action.file).c_str());
    throw pc::PowerOff{1};
  }
  captured(action);
}

void Session::fm_register_written(uint8_t reg, uint8_t value) {
  if (!opl_log_.is_open() || loading_)
    return;
  char line[32];
  int n = std::snprintf(line, sizeof line, "%u 0x%02X 0x%02X\n", pc::ticks(), reg, value);
  opl_log_.write({line, static_cast<size_t>(n)});
  check_outputs();
}

void Session::mpu_byte_received(bool command, uint8_t value) {
  if (!mpu_log_.is_open() || loading_)
    return;
  char line[32];
  int n = std::snprintf(line, sizeof line, "%u %s 0x%02X\n", pc::ticks(),
                        command ? "command" : "data", value);
  mpu_log_.write({line, static_cast<size_t>(n)});
  check_outputs();
}

void Session::fm_samples(const int16_t *frames, size_t count) {
  if (loading_)
    return; // the sound of a load is not heard
  bool was_full = wav_.full();
  wav_.write(frames, count);
  if (wav_.is_open() && !was_full && wav_.full())
    std::fprintf(stderr, "%s: %s is full (a WAV file holds 4 GiB); the rest is not recorded\n",
                 name_, printable(options_.wav).c_str());
  check_outputs();
  play_samples(frames, count);
}

void Session::flush_outputs() {
  opl_log_.flush();
  mpu_log_.flush();
  wav_.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  check_outputs();
}

void Session::exec_program(const std::string &path) {
  if (access(path.c_str(), X_OK) != 0)
    return;
  Continuation continuation = hand_over();
  StateOptions states = passed_states(&continuation);
  std::vector<std::string> args{path};
  args.insert(args.end(), options_.passed_on.begin(), options_.passed_on.end());
  for (std::string &option : continuation_options(continuation))
    args.push_back(std::move(option));
  for (std::string &option : state_options(states))
    args.push_back(std::move(option));
  std::vector<char *> argv;
  for (std::string &arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());

  // Nothing started: the program goes on as before.
  drop_handed_file(states.run_file);
  for (uint16_t key : continuation.keys)
    pc::key_arrive(key);
}

Continuation Session::hand_over() {
  Continuation continuation;
  continuation.active = true;
  pc::fm_render_to_now();
  // DOS keeps the keyboard buffer across the exec: take it along.
  for (uint16_t word; pc::keyboard::take(word);)
    continuation.keys.push_back(word);
  continuation.time = pc::now();
  continuation.ticks = pc::ticks();
  continuation.script_next = next_;
  continuation.script_due.assign(due_.begin(), due_.end());
  flush_outputs();
  sound_finished();
  return continuation;
}

} // namespace host
