#include "host/native/machine/window_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "host/native/cable/latency_log.h"
#include "host/native/machine/screenshot.h"
#include "host/native/snapshots/held_snapshot.h"
#include "host/run/input/keystroke.h"
#include "host/run/session/blink.h"
#include "host/run/session/stream_clock.h"

namespace host {

namespace {

using namespace std::chrono_literals;

// A program that draws without halting is shown this often.
constexpr auto kBusyPresentInterval = 50ms;
constexpr auto kPumpInterval = 10ms;
// How long a note stays in the title.
constexpr auto kNoteTime = 3s;
// A paused replay looks at the window's events this often.
constexpr auto kPausedWake = 100ms;
// A load looks for a quit and shows its progress this often.
constexpr auto kLoadLook = 100ms;
// Events that come during a load wait for its end; a load takes seconds, so
// this many is more than a player can give.
constexpr size_t kHeldEventsMax = 256;

} // namespace

WindowHost::~WindowHost() = default;

bool WindowHost::open(std::string &error) {
  if (!monitor_) {
    error = "no window to show on";
    return false;
  }
  if (!monitor_->open(name_, options_, error))
    return false;
  sound_ = &monitor_->sound();
  present_interval_ = monitor_->present_interval();
  presenter_.emplace(font_, options_.phosphor, options_.look);
  presenter_->set_aids(options_.aids.calm, options_.aids.colours);
  overlays_.attach(achievements(), options_.splits);
  if (options_.fm_card)
    open_sound();
  last_pump_ = last_present_ = last_halt_ = Clock::now();
  return true;
}

void WindowHost::open_sound() {
  measure_latency_ = std::getenv("KX_SOUND_LATENCY") != nullptr;
  std::string why;
  // A slowed machine's sound plays slower (and lower) at the same frames.
  int rate = pc::kFmSampleRate * options_.aids.speed / 100;
  if (!sound_->open(rate, why, measure_latency_)) {
    sound_->close();
    std::fprintf(stderr, "%s: no sound device (%s); running silent\n", name_, why.c_str());
  }
}

void WindowHost::begin() {
  // Speech is made with the outputs, after open().
  if (options_.aids.speech && speech() && !voice_)
    if ((voice_ = SpeechDevice::open(name_)))
      speech()->set_voice([this](const std::string &words) { voice_->say(words); });
  if (loading())
    return; // the clock and the sound start where the load ends
  anchor_pace();
  stream_origin_ = pc::now();
  sound_->start();
  if (replay())
    replay_changed();
}

void WindowHost::anchor_pace() {
  Speed speed = replay() ? replay()->speed() : Speed{};
  pace_.anchor(Clock::now(), pc::now(), speed.times * options_.aids.speed, speed.per * 100);
}

void WindowHost::replay_changed() {
  const ReplayControl *replay = this->replay();
  bool muted = replay && replay->muted();
  if (muted && !replay_muted_) {
    // Its queue is dropped with it.
    replay_muted_ = true;
    sound_before_mute_ = sound_->is_open();
    sound_->close();
    fm_listeners_changed(); // nobody listens: the chip is not stepped
  } else if (!muted && replay_muted_) {
    // Afresh: the sound made while muted is gone, the stream starts here.
    pc::fm_render_to_now();
    replay_muted_ = false;
    if (sound_before_mute_)
      open_sound();
    fm_listeners_changed();
    stream_origin_ = pc::now();
  }
  if (replay && replay->paused())
    sound_->pause();
  else
    sound_->start();
  anchor_pace();
  update_title();
  if (!replay || !replay->skipping_to()) {
    dirty_ = true;
    show();
  }
}

bool WindowHost::skips_picture() const {
  const ReplayControl *replay = this->replay();
  if (!replay)
    return false;
  return replay->skipping_to() ||
         (replay->speed().times > 1 && Clock::now() - last_present_ < present_interval_);
}

pc::Time WindowHost::wait_while_replay_paused() {
  show();
  while (replay() && replay()->paused() && !key_arrived_) {
    wait_for_event(Clock::now() + kPausedWake);
    if (screenshot_asked_)
      halt_comforts();
    if (dirty_)
      show();
  }
  return pc::now();
}

uint64_t WindowHost::sound_lead() const {
  // The machine runs this far ahead of what the device has taken: three
  // quarters of a take (768 frames, 15 ms). The take that reaches past the
  // frames made so far wakes the program and waits a moment for the next
  // tick's frames, so a register write reaches the device within one take
  // (21 ms), and the device wakes no more often than its takes need.
  return static_cast<uint64_t>(sound_->frames_per_take()) * 3 / 4;
}

uint64_t WindowHost::frame_at(pc::Time time) const {
  return stream_frame_at(stream_origin_, time);
}

pc::Time WindowHost::time_at(uint64_t frame) const {
  return stream_time_at(stream_origin_, frame);
}

void WindowHost::went_live() {
  update_title();
  begin();
  dirty_ = true;
  show();
}

void WindowHost::switch_offer(const std::string &name) {
  show_note("switch: " + name);
}

void WindowHost::show_note(const std::string &note) {
  note_ = note;
  note_until_ = Clock::now() + kNoteTime;
  update_title();
}

void WindowHost::set_live_note(const std::string &note) {
  if (note == live_note_)
    return;
  live_note_ = note;
  update_title();
}

void WindowHost::update_title() {
  std::string title = name_;
  if (!live_note_.empty())
    title += " (" + live_note_ + ")";
  replay_line_ = replay() ? replay()->line(pc::now()) : "";
  if (paused_) {
    title += " (paused)";
  } else {
    if (!replay_line_.empty())
      title += " - " + replay_line_;
    if (!note_.empty())
      title += " - " + note_;
  }
  monitor_->set_title(title);
}

void WindowHost::during_load() {
  auto now = Clock::now();
  if (now - last_load_look_ < kLoadLook)
    return;
  last_load_look_ = now;
  WindowEvent event;
  while (monitor_->next_event(event, Clock::time_point{})) {
    if (event.kind == WindowEvent::Kind::closed)
      throw pc::PowerOff{0};
    if (held_events_.size() < kHeldEventsMax)
      held_events_.push_back(event);
  }
  monitor_->set_title(std::string(name_) + " - loading " + clock_time(pc::now()) + " / " +
                      clock_time(load_end()));
}

pc::Time WindowHost::wait_until(pc::Time until) {
  if (loading()) {
    during_load();
    return until; // as fast as the machine goes
  }
  key_arrived_ = false;
  // Every halt sees focus changes and F12, even one that is behind time.
  pump_events();
  halt_comforts();
  if (replay() && replay()->skipping_to())
    return until; // a jump forward: as fast as the machine goes
  if (replay() && replay()->paused())
    return wait_while_replay_paused();
  pc::Time woke = sound_->is_open() ? idle_by_device(until) : idle_by_wall_clock(until);
  last_halt_ = Clock::now();
  return woke;
}

pc::Time WindowHost::idle_by_device(pc::Time until) {
  // Nothing can change the sound before `until`: make it all now, and
  // wake when the device is a lead away from needing more.
  pc::fm_render_to(until);
  uint64_t lead = sound_lead();
  uint64_t target = frame_at(until);
  uint64_t needed = target > lead ? target - lead : 0;
  if (wait_for_device(needed) || !sound_->is_open())
    return until;
  return std::clamp(time_at(sound_->consumed() + lead), pc::now(), until);
}

bool WindowHost::wait_for_device(uint64_t frame) {
  uint64_t last = sound_->consumed();
  auto stalled_since = Clock::now();
  while (sound_->consumed() < frame) {
    // The take that reaches the frame wakes this thread, without a trip
    // through the display server; the window's events wait until then (a
    // tick at most). The time out only guards against a device that stopped.
    uint64_t missing = frame - sound_->consumed();
    auto wake = Clock::now() + std::chrono::milliseconds(missing * 1000 / pc::kFmSampleRate + 100);
    sound_->wait_consumed(frame, std::min(wake, monitor_->next_repeat()));
    if (latency_logging())
      latency_mark("woke", 0); // by the clock: a key waits for this
    pump_events();
    after_wait();
    if (paused_) {
      wait_while_paused();
      stalled_since = Clock::now();
    }
    if (dirty_)
      show();
    if (key_arrived_)
      return false;
    auto now = Clock::now();
    if (sound_->consumed() != last) {
      last = sound_->consumed();
      stalled_since = now;
    } else if (now - stalled_since > 2s) {
      give_up_sound("the sound device stopped taking sound");
      return true;
    }
  }
  return true;
}

void WindowHost::wait_for_event(Clock::time_point wake) {
  wake = std::min(wake, monitor_->next_repeat());
  WindowEvent event;
  if (monitor_->next_event(event, wake)) {
    handle(event);
    pump_events();
  } else if (latency_logging()) {
    latency_mark("woke", 0);
  }
  after_wait();
}

void WindowHost::after_wait() {
  stop_if_closed();
}

void WindowHost::give_up_sound(const char *why) {
  sound_->close();
  fm_listeners_changed();
  std::fprintf(stderr, "%s: %s; running silent\n", name_, why);
  anchor_pace();
}

pc::Time WindowHost::idle_by_wall_clock(pc::Time until) {
  pace_.keep_reasonable(pc::now());
  auto deadline = pace_.wall_of(until);
  while (Clock::now() < deadline) {
    wait_for_event(deadline);
    if (paused_ || screenshot_asked_) {
      halt_comforts();
      deadline = pace_.wall_of(until);
    }
    if (dirty_)
      show();
    if (key_arrived_)
      return std::clamp(pace_.time_of(Clock::now()), pc::now(), until);
  }
  return until;
}

void WindowHost::on_poll() {
  if (loading()) {
    during_load();
    return;
  }
  auto now = Clock::now();
  if (now - last_pump_ >= kPumpInterval)
    pump_events();
  wait_while_paused();
  stop_if_closed();
  if (replay() && replay()->skipping_to())
    return;
  while (replay() && replay()->paused()) {
    show();
    wait_for_event(Clock::now() + kPausedWake);
  }
  // A program that counts loops instead of halting still runs at the
  // machine's speed: let the device or the wall clock catch up.
  if (sound_->is_open()) {
    pc::fm_render_to_now();
    uint64_t lead = sound_lead();
    uint64_t target = frame_at(pc::now());
    if (target > sound_->consumed() + lead) {
      key_arrived_ = false; // a key does not end this wait: the program is busy
      while (!wait_for_device(target - lead))
        key_arrived_ = false;
    }
  } else {
    pace_.keep_reasonable(pc::now());
    auto due = pace_.wall_of(pc::now());
    if (due > now + 2ms) {
      std::this_thread::sleep_until(due);
      if (latency_logging())
        latency_mark("woke", 0);
      pump_events();
    }
    stop_if_closed();
  }
  // Counted from the last halt too: a frame drawn after a long halt is
  // shown when it is done, not half drawn.
  if (Clock::now() - std::max(last_present_, last_halt_) >= kBusyPresentInterval)
    show();
}

void WindowHost::frame_ready() {
  Session::frame_ready();
  if (!loading() && !skips_picture())
    show();
}

void WindowHost::fm_register_written(uint8_t reg, uint8_t value) {
  Session::fm_register_written(reg, value);
  // The write sounds from the next frame the card makes.
  if (measure_latency_ && sound_->is_open() && latency_marks_.size() < (1u << 20))
    latency_marks_.emplace_back(std::max(frame_at(pc::now()), sound_->pushed()), wall_ns());
}

void WindowHost::pump_events() {
  last_pump_ = Clock::now();
  if (!note_.empty() && last_pump_ >= note_until_) {
    note_.clear();
    update_title();
  } else if (replay() ? replay()->line(pc::now()) != replay_line_ : !replay_line_.empty()) {
    update_title();
  }
  // One at a time: one that starts a load leaves the rest to the machine
  // that takes it on.
  while (!held_events_.empty()) {
    WindowEvent held = held_events_.front();
    held_events_.pop_front();
    handle(held);
  }
  WindowEvent event;
  while (monitor_->next_event(event, Clock::time_point{}))
    handle(event);
}

void WindowHost::stop_if_closed() {
  if (closed_)
    throw pc::PowerOff{0};
}

void WindowHost::handle(const WindowEvent &event) {
  switch (event.kind) {
  case WindowEvent::Kind::closed:
    closed_ = true;
    break;
  case WindowEvent::Kind::redraw:
    dirty_ = true;
    break;
  case WindowEvent::Kind::focus_lost:
    release_held(); // its key-ups go to whichever window has the keyboard
    if (options_.pause_unfocused)
      pause_machine();
    break;
  case WindowEvent::Kind::focus_gained:
    if (paused_)
      resume_machine();
    break;
  case WindowEvent::Kind::screenshot:
    screenshot_asked_ = true;
    break;
  case WindowEvent::Kind::key:
    if (event.key.scan == kListScanCode && event.key.modifiers == 0) {
      overlays_.toggle_list(); // the host's: the game never sees it
      dirty_ = true;
      break;
    }
    key_pressed(event.key);
    key_arrived_ = true;
    if (latency_logging())
      latency_mark("key_in", ++keys_in_);
    break;
  case WindowEvent::Kind::given_key:
    given_key_pressed(event.key);
    key_arrived_ = true;
    break;
  case WindowEvent::Kind::key_up:
    key_released(event.key);
    break;
  case WindowEvent::Kind::button_up:
    button_released(event.button);
    break;
  case WindowEvent::Kind::button:
    button_pressed(event.button, event.locks);
    key_arrived_ = true;
    if (text_strip())
      show(); // the strip's pick may have moved
    break;
  }
}

void WindowHost::pause_machine() {
  paused_ = true;
  sound_->pause();
  update_title();
}

void WindowHost::resume_machine() {
  paused_ = false;
  anchor_pace();
  sound_->start();
  update_title();
}

void WindowHost::halt_comforts() {
  stop_if_closed();
  if (screenshot_asked_) {
    screenshot_asked_ = false;
    take_screenshot(name_, screen_capture(font_, options_.phosphor));
  }
  wait_while_paused();
}

void WindowHost::wait_while_paused() {
  while (paused_) {
    WindowEvent event;
    if (monitor_->next_event(event, Clock::now() + 100ms))
      handle(event);
    stop_if_closed();
    if (dirty_)
      show();
  }
}

void WindowHost::show() {
  last_present_ = Clock::now();
  int64_t begun = latency_logging() ? latency_clock_ns() : 0;
  Presenter::Target target;
  if (!presenter_ || !monitor_->begin_picture(target))
    return;
  BlinkPhases blink = blink_phases(Clock::now() - pace_.origin());
  presenter_->set_strip(text_strip());
  presenter_->set_clock(std::chrono::duration<double>(Clock::now().time_since_epoch()).count());
  presenter_->set_overlays(overlays_.boxes(Clock::now()));
  const std::vector<Rect> &drawn =
      presenter_->present(target, blink.characters_on, blink.cursor_on, dirty_);
  monitor_->end_picture(drawn, dirty_);
  if (!drawn.empty())
    dirty_ = false;
  if (presenter_->calming())
    dirty_ = true; // the fade goes on at the next wait's end
  if (begun && !drawn.empty())
    latency_mark("drawn", ++pictures_drawn_, begun); // when this picture was begun
}

void WindowHost::play_samples(const int16_t *frames, size_t count) {
  if (loading() || replay_muted_)
    return;
  if (sound_->is_open() && !sound_->push(frames, count))
    give_up_sound("the sound device stopped taking sound");
}

void WindowHost::sound_finished() {
  if (!sound_->is_open())
    return;
  // The device plays what is queued (a tick and the lead at most) first.
  sound_->drain(500);
  if (measure_latency_) {
    std::string report = sound_->latency_report(latency_marks_);
    if (!report.empty())
      std::fprintf(stderr, "%s: %s\n", name_, report.c_str());
  }
  sound_->close();
  sound_handed_over_ = true;
  anchor_pace();
}

bool WindowHost::load_elsewhere(const std::string &first, const std::vector<std::string> &options) {
  // The sound of the run left behind stops here; the new one opens afresh.
  if (!snapshots_)
    return false;
  // What this machine took and did not handle goes to the next, in order.
  std::deque<WindowEvent> left;
  for (const Keystroke &key : keys_left()) {
    WindowEvent event;
    event.kind = WindowEvent::Kind::given_key;
    event.key = key;
    left.push_back(event);
  }
  left.insert(left.end(), held_events_.begin(), held_events_.end());
  return load_by_snapshot(*snapshots_, first, options, left);
}

void WindowHost::sound_resumed() {
  if (!sound_handed_over_)
    return;
  sound_handed_over_ = false;
  open_sound();
  // The stream starts again from here, as at the beginning of the run.
  begin();
}

} // namespace host
