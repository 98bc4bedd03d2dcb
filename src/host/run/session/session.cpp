#include "host/run/session/session.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/run/config/printable.h"
#include "host/run/outputs/capture.h"
#include "host/run/outputs/output_file.h"
#include "host/run/session/exec_in_place.h"
#include "pc/keyboard.h"
#include "pc/video.h"

namespace host {

Session::Session(const char *program_name, const Options &options, std::vector<Action> actions,
                 const Font &font)
    : name_(program_name), options_(options), font_(font),
      schedule_(std::move(actions), options.continuation), outputs_(program_name, options),
      recorder_(outputs_.recorder()), stuck_(program_name), slot_(options.states.slot) {
  keyboard_taken_ = options.replay.keyboard_at;
  if (options.follow.fd >= 0 && !options.script.empty())
    feed_.emplace(options.script, options.follow, schedule_.last_tick());
}

void Session::follow_to(uint32_t tick) {
  if (!feed_ || feed_->has(tick))
    return;
  std::string progress = outputs_.game_progress();
  feed_->report("{\"tick\":" + std::to_string(pc::ticks()) + "," + progress.substr(1) + "\n");
  std::vector<Action> added;
  RecordedRun more;
  std::string error;
  if (!feed_->wait_for(tick, added, more, error)) {
    std::fprintf(stderr, "%s: %s\n", name_, error.c_str());
    throw pc::PowerOff{1};
  }
  // A file first opened later in the run comes before the run opens it.
  for (const auto &[file, contents] : more.files)
    if (run_.files.emplace(file, contents).second)
      pc::add_memory_file(file, contents);
  run_.notes.insert(run_.notes.end(), more.notes.begin(), more.notes.end());
  schedule_.append(std::move(added));
}

void Session::start() {
  running_ = true;
  // A recording, or a state being loaded, runs on its own files alone: a
  // file it does not carry was not there.
  if (!run_.files.empty() || sealed_files())
    pc::use_memory_files(run_.files, sealed_files());
  // Already recorded by the program that left them.
  for (uint16_t word : options_.continuation.keys)
    pc::key_arrive(word);
  if (!loading_)
    note_speed();
  follow_to(pc::ticks());
  run_actions(Moment::start, pc::now());
}

bool Session::finish() {
  running_ = false;
  pc::fm_render_to_now();
  sound_finished();
  if (video_)
    video_->finish(pc::now());
  outputs_.close();
  if (!finish_aids() && !output_failed_) {
    output_failed_ = true;
    std::fprintf(stderr, "%s: cannot write %s\n", name_,
                 printable(options_.aids.flash_log).c_str());
  }
  std::fflush(stdout);
  check_outputs();
  return !output_failed_;
}

void Session::run_actions(Moment moment, pc::Time now) {
  while (const Action *action = schedule_.take_due(moment, now)) {
    if (action->kind == Action::Kind::keys) {
      enter_keys(action->keys, moment, now, action->from_recording);
      continue;
    }
    if (action->kind == Action::Kind::saved) {
      // The end of the state being loaded; in a script played as it is,
      // nothing.
      if (loading_ && schedule_.next() == state_->actions.size())
        go_live();
      continue;
    }
    // A quit at a tick waits for the picture, as the captures before it do:
    // written at its tick, it waits so when played again; at a fine time it
    // would power off before they were taken.
    bool at_once = ScriptSchedule::acts_at_once(*action);
    bool waits = action->kind == Action::Kind::quit && !at_once;
    recorder_.action(waits ? ScriptTime{pc::ticks(), std::nullopt} : moment_time(moment, now),
                     *action);
    check_outputs();
    if (at_once)
      throw pc::PowerOff{0};
  }
}

void Session::enter_keys(const std::vector<Keystroke> &keys, Moment moment, pc::Time now,
                         bool from_recording) {
  std::vector<uint16_t> entered;
  for (const Keystroke &key : keys) {
    // A recording's or a state's F2 never saves to the player's slots: it
    // goes to the game, as a key word would.
    std::optional<HostKey> own = from_recording ? std::nullopt : host_key_for(key);
    if (own && !steers_replay(*own)) {
      // Kept by the host; what entered before it is recorded first.
      recorder_.keys(moment_time(moment, now), entered);
      entered.clear();
      keys_left_.assign(keys.begin() + (&key - keys.data()) + 1, keys.end());
      host_key(*own, moment, now);
      keys_left_.clear();
      continue;
    }
    if (std::optional<uint16_t> word = press(key))
      entered.push_back(*word);
  }
  recorder_.keys(moment_time(moment, now), entered);
  check_outputs();
}

pc::Time Session::idle_until(pc::Time until) {
  check_arrival();
  pc::Time begin = pc::now();
  pc::Time limit = until;
  if (std::optional<pc::Time> wake = schedule_.next_wake())
    limit = std::clamp(*wake, begin + 1, until);
  pc::Time reached;
  halt_until_ = until;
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
  if (pressed_.empty() && hold_fire_due())
    pressed_.push_back(kFireKeystroke);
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
  check_arrival();
  if (one_switch_ && !loading_)
    if (std::optional<std::string> offer =
            one_switch_->changed(pc::now(), pc::video::shows_graphics()))
      switch_offer(*offer);
  run_actions(Moment::poll, pc::now());
  try {
    on_poll();
  } catch (const pc::PowerOff &off) {
    record_power_off(off, pc::now());
    throw;
  }
  if (hold_fire_due())
    host_key(kFireKeystroke);
}

bool Session::hold_fire_due() {
  if (!hold_fire_.held() || loading_ || replay() || !pc::video::shows_graphics() ||
      pc::halted_for_key())
    return false;
  return hold_fire_.due(pc::ticks(), pc::keys_waiting());
}

void Session::key_pressed(const Keystroke &pressed) {
  Keystroke key = pressed;
  if (aid_key(key))
    return;
  // While a recording is watched its keys steer it, bound to a game key
  // or not.
  if (std::optional<HostKey> own = host_key_for(key); own && steers_replay(*own) && replay()) {
    host_key(key);
    return;
  }
  // The machine stands still while the host waits: the screen's mode now
  // is the mode when the key enters.
  bool play = pc::video::shows_graphics();
  // A hold key fires at its press; its repeats give nothing, as the host
  // fires for it while it is held.
  if (play && options_.bindings.holds_fire_key(key.scan) &&
      !hold_fire_.press_key(key.scan, pc::ticks()))
    return;
  if (std::optional<Keystroke> given = options_.bindings.key(key, play))
    host_key(*given);
}

void Session::button_pressed(int button, uint8_t locks) {
  if (wants_text()) {
    NameStrip::Press press = name_strip_.press(button, locks);
    if (press.taken) {
      if (press.key)
        host_key(*press.key);
      return;
    }
  }
  bool play = pc::video::shows_graphics();
  if (play && options_.bindings.holds_fire_button(button) &&
      !hold_fire_.press_button(button, pc::ticks()))
    return;
  if (std::optional<Keystroke> given = options_.bindings.button(button, play, locks))
    host_key(*given);
}

void Session::host_key(const Keystroke &key) {
  if (steer(key))
    return;
  if (waiting_)
    pressed_.push_back(key); // enters when the wait ends, at the time it reached
  else
    enter_keys({key}, Moment::poll, pc::now());
}

// The host ended the run (the window was closed): the recording ends there.
void Session::record_power_off(const pc::PowerOff &off, pc::Time now) {
  if (leaving_)
    return; // the load writes the recording anew
  if (off.code == 0)
    recorder_.quit(moment_time(Moment::poll, now));
  else
    recorder_.comment("the host ended the run with status " + std::to_string(off.code));
}

void Session::before_tick(uint32_t tick) {
  follow_to(tick);
  run_actions(Moment::tick, pc::now());
}

void Session::frame_ready() {
  send_picture();
  aids_picture();
  outputs_.picture_finished();
  run_actions(Moment::picture, pc::now());
  take_due_captures();
  if (script_alone_ && pc::halted_for_key())
    stuck_.waits_for_key(script_done());
}

void Session::waiting_for_key() {
  send_picture();
  aids_picture();
  outputs_.picture_finished();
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
  while (const Action *action = schedule_.take_for_picture()) {
    if (action->kind == Action::Kind::quit)
      throw pc::PowerOff{0};
    capture(*action);
  }
}

void Session::capture(const Action &action) {
  int reason = 0;
  switch (write_capture(action, font_, options_.phosphor, reason)) {
  case CaptureResult::written:
    captured(action);
    return;
  case CaptureResult::not_text:
    // What a graphics mode leaves in the text memory is not on the screen:
    // a capture of it would show what was never seen.
    std::fprintf(stderr, "%s: %s:%d: the screen is in a graphics mode; %s not written\n", name_,
                 printable(options_.script).c_str(), action.line, printable(action.file).c_str());
    throw pc::PowerOff{1};
  case CaptureResult::failed:
    std::fprintf(stderr, "%s: %s\n", name_, cannot_write(action.file, reason).c_str());
    throw pc::PowerOff{1};
  }
}

void Session::exec_program(const std::string &path) {
  if (access(path.c_str(), X_OK) != 0)
    return;
  Continuation continuation = hand_over();
  StateOptions states = passed_states(&continuation);
  std::vector<std::string> more = state_options(states);
  for (std::string &option : replay_options(passed_replay()))
    more.push_back(std::move(option));
  for (std::string &option : recorder_.hand_over())
    more.push_back(std::move(option));
  if (feed_)
    more.push_back(follow_option(feed_->place()));
  int reason = exec_in_place(path, options_.passed_on, continuation, more);

  // Nothing started (a file that is no program): the program goes on as
  // before, with its keys and its sound.
  drop_handed_file(states.run_file);
  std::fprintf(stderr, "%s: cannot start %s: %s\n", name_, printable(path).c_str(),
               std::strerror(reason));
  for (uint16_t key : continuation.keys)
    pc::key_arrive(key);
  sound_resumed();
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
  continuation.programs = options_.continuation.programs;
  continuation.programs.push_back(name_);
  schedule_.continue_in(continuation);
  if (video_)
    continuation.video = video_->hand_over();
  flush_outputs();
  sound_finished();
  return continuation;
}

} // namespace host
