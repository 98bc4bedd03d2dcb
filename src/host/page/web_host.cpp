#include "host/page/web_host.h"
#include "host/run/achievements/achievement_list.h"

#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "host/page/dom_keys.h"
#include "host/page/page_resume.h"
#include "host/picture/png.h"
#include "host/run/config/options.h"
#include "host/run/config/printable.h"
#include "host/run/input/key_names.h"
#include "host/run/input/keystroke.h"
#include "host/run/script/script_time.h"
#include "host/run/session/blink.h"
#include "host/run/session/stream_clock.h"
#include "host/run/splits/split_bests.h"
#include "host/run/states/snapshot_key.h"
#include "pc/video.h"

// The page's side (page*.js keep the state these use).
// clang-format off
// A timer's delay is whole milliseconds, cut short: rounded up, a wait
// ends at or after its deadline, not a fraction before it (which took a
// second wakeup to reach).
EM_JS(void, kx_wait, (double ms), {
  Asyncify.handleSleep(function(wakeUp) { Module.kxSleep(Math.ceil(ms), wakeUp); });
});
EM_JS(int, kx_take_key, (char *code, int size), { return Module.kxTakeKey(code, size); });
EM_JS(void, kx_show, (const uint8_t *rgba, int width, int height, const int32_t *rects, int count), {
  Module.kxShow(rgba, width, height, HEAP32.subarray(rects >> 2, (rects >> 2) + 4 * count));
});
// The canvas's size on the screen in device pixels (0 when not laid out).
EM_JS(int, kx_display_width, (), { return Module.kxDisplayWidth ? Module.kxDisplayWidth() : 0; });
EM_JS(int, kx_display_height, (), { return Module.kxDisplayHeight ? Module.kxDisplayHeight() : 0; });
EM_JS(int, kx_sound_running, (), { return Module.kxSoundRunning(); });
EM_JS(int, kx_sound_may_run, (), { return Module.kxSoundMayRun(); });
EM_JS(void, kx_text_wanted, (int wanted), {
  if (Module.kxTextWanted) Module.kxTextWanted(wanted);
});
EM_JS(void, kx_sound_begin, (double frames_before, double speed), {
  Module.kxSoundBegin(frames_before, speed);
});
// Speech (--speech): the browser's speech synthesis (page_speech.js).
EM_JS(void, kx_say, (const char *words), { Module.kxSay(UTF8ToString(words)); });
EM_JS(void, kx_sound_push, (const int16_t *frames, int count), {
  Module.kxSoundPush(HEAP16.subarray(frames >> 1, (frames >> 1) + 2 * count));
});
EM_JS(double, kx_sound_taken, (), { return Module.kxSoundTaken(); });
EM_JS(void, kx_sound_wake_at, (double frame), { Module.kxSoundWakeAt(frame); });
EM_JS(void, kx_sound_stalled, (), { Module.kxSoundStalled(); });
// The replay's line under the picture; a line of the page's own (the sound
// off, and why) comes first.
EM_JS(void, kx_replay_line, (const char *text), {
  const page = Module.kxPage, line = UTF8ToString(text);
  page.replayNow = line; // for the overlay, whatever the line shows
  if (page.saying() !== line && (!page.saying() || page.saying() === page.replayLine)) {
    page.replayLine = line;
    page.say(line);
  }
});
EM_JS(void, kx_note, (const char *text), { Module.kxNote(UTF8ToString(text)); });
// A live run being watched (page_live.js): how often the page has written
// lines to the script (-1: no live run), and the tick up to which the hall
// has all of them (-1: the run has ended, or none is watched).
EM_JS(double, kx_live_version, (), { return Module.kxLiveVersion ? Module.kxLiveVersion() : -1; });
// A point of a watched recording the page's seek bar asks for, in seconds
// of game time, once (-1: none).
EM_JS(double, kx_take_seek, (), { return Module.kxTakeSeek ? Module.kxTakeSeek() : -1; });
EM_JS(double, kx_live_through, (), { return Module.kxLiveThrough ? Module.kxLiveThrough() : -1; });
// Achievements: every one of the list (JSON), once, and each unlock.
EM_JS(void, kx_achievement_list, (const char *json), {
  if (Module.kxAchievementList) Module.kxAchievementList(UTF8ToString(json));
});
EM_JS(void, kx_unlocked, (const char *id, const char *title, int hardcore), {
  if (Module.kxUnlocked) Module.kxUnlocked(UTF8ToString(id), UTF8ToString(title), hardcore);
});
// The split timer over the canvas (page_splits.js): its lines; "" hides it.
EM_JS(void, kx_split_timer, (const char *text), {
  if (Module.kxSplitTimer) Module.kxSplitTimer(UTF8ToString(text));
});
// Snapshots of the machine (page_snapshots.js): whether one is due at this
// moment of the run, and the sleep in which the page takes it (the module's
// memory once the program's frames are put away). It returns 1 when the
// page later resumes it for a load.
// `end`: where the load being made ends, or -1 in play. The answer: the
// game time from which to ask again (at most `seconds` when one is due).
EM_JS(double, kx_snapshot_due, (double seconds, double end), {
  return Module.kxSnapshotDue ? Module.kxSnapshotDue(seconds, end) : Infinity;
});
// `key` and `moment`: the snapshot's key and where it stands (snapshot_key.h).
// `top`: the end of the heap, past which the program uses no memory.
EM_JS(int, kx_snapshot, (const char *program, const char *key, int size, const char *moment, double seconds, double top), {
  const taken = { program: UTF8ToString(program), key: HEAPU8.slice(key, key + size),
                  moment: UTF8ToString(moment), seconds: seconds, top: top };
  return Asyncify.handleSleep(function(wakeUp) { Module.kxSnapshot(taken, wakeUp); });
});
EM_JS(void, kx_sound_made, (double frames), { Module.kxSoundMade(frames); });
EM_JS(void, kx_capture, (const char *name, const uint8_t *data, int size, int binary), {
  Module.kxCapture(UTF8ToString(name), HEAPU8.subarray(data, data + size), binary);
});
// clang-format on

namespace host {

namespace {

// With sound the machine runs this far ahead of what the worklet has taken
// (41 ms): enough for a main thread that is late now and then (a busy
// page, a garbage collection) without a gap in the sound.
constexpr uint64_t kSoundLead = 2048;
// A worklet that takes nothing for this long has stopped (a browser that
// runs the audio clock without a device): the page's clock takes over.
constexpr double kSoundStallMs = 2000;
// The most a program's end waits for the worklet to play out its sound.
constexpr double kSoundDrainMs = 500;
// Text blinks: wake this often to show the phases.
constexpr double kBlinkSliceMs = 50;
// A program that runs without halting lets the page handle its events
// this often; headless runs too, so that the page stays alive.
constexpr double kYieldIntervalMs = 16;
// A program busy without halting has its picture shown this often.
constexpr double kBusyPictureMs = 50;
constexpr double kHeadlessYieldIntervalMs = 250;
// A replay faster than x1 shows no more pictures than the display (60 Hz).
constexpr double kFastPictureMs = 1000.0 / 60;
// The replay's line is put under the picture again this often.
constexpr double kReplayLineMs = 250;
// A paused replay looks at the page's keys this often.
constexpr double kPausedWakeMs = 100;
// A watcher at the newest line of a live run looks for the next this often.
constexpr double kLiveWaitMs = 20;
// A watcher further than this behind the newest line runs on without
// pictures to a moment this close behind it; one more than a second behind
// runs at twice its speed (without sound) until it is that close again.
constexpr pc::Time kLiveFarBehind = 3 * pc::kTimePerSecond;
constexpr pc::Time kLiveBehind = pc::kTimePerSecond;
constexpr pc::Time kLiveCaughtUp = pc::kTimePerSecond / 4;

constexpr const char *kPrograms[] = {"KXSTART", "KXEGAHI", "KXEGALO", "KXHERC", "KXCOLOR"};

// When the page was last asked for a snapshot, and until when its answer
// holds (game seconds): a halt asks only past that, or when the run went
// back, or when a load ended (`end`: the load's end then, or -1 in play).
struct SnapshotAsked {
  double at = 0, until = 0, end = -1;
};
SnapshotAsked g_snapshot_asked;

PageExec g_exec;
bool g_exec_pending = false;
// The running program's host, for the page's screenshot button and slot.
const WebHost *g_running = nullptr;

} // namespace

std::string page_program(const std::string &path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  for (char &c : name)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".EXE") == 0)
    name.resize(name.size() - 4);
  for (const char *program : kPrograms)
    if (name == program)
      return name;
  return {};
}

bool WebHost::take_exec(PageExec &exec) {
  if (!g_exec_pending)
    return false;
  exec = std::move(g_exec);
  g_exec_pending = false;
  return true;
}

int WebHost::running_slot() {
  return g_running ? g_running->slot() : -1;
}

const char *WebHost::running_program() {
  return g_running ? g_running->name_ : "";
}

WebHost::~WebHost() {
  kx_sound_made(static_cast<double>(made_frames_));
  if (g_running == this)
    g_running = nullptr;
}

bool WebHost::save_screenshot(const char *path) const {
  // As a script's screen capture: blinking text and the cursor shown.
  Image image;
  render(pc::scan_out(), font_, RenderSettings{options_.phosphor, true, true}, image);
  return write_png(path, image.width, image.height, image.pixels.data());
}

bool WebHost::plays_sound() const {
  return !options_.headless && kx_sound_may_run() && !replay_quiet_;
}

void WebHost::begin() {
  g_running = this;
  if (options_.aids.speech && speech())
    speech()->set_voice([](const std::string &words) { kx_say(words.c_str()); });
  // The lines of a live run this program read at its start.
  if (kx_live_version() >= 0) {
    live_version_ = kx_live_version();
    std::vector<Action> known;
    std::string error;
    if (parse_script(options_.script, known, error) && !known.empty())
      live_last_line_ = known.back().line;
  }
  // The banner over the canvas and the list in the Files panel are the
  // page's (page_achievements.js); the unlocks are kept in its folder.
  kx_achievement_list(achievement_list_json().c_str());
  achievements().on_unlock = [](const Unlock &unlock) {
    const Achievement *a = find_achievement(unlock.id);
    kx_unlocked(unlock.id.c_str(), (a ? a->title : unlock.id).c_str(), unlock.hardcore);
  };
  // The split timer, as the window's: the game's time from the watch, the
  // wall time of the part and of the game from the page's clock.
  if (options_.splits)
    achievements().on_split = [this](const SplitEvent &event) {
      double now = emscripten_get_now();
      if (event.kind == SplitEvent::Kind::start)
        play_began_ = part_began_ = now;
      else if (event.kind == SplitEvent::Kind::split)
        part_began_ = now;
      else
        play_began_ = part_began_ = -1;
    };
  if (loading())
    return; // the clock starts where the load ends
  anchor_pace();
  last_yield_ = blink_origin_ = emscripten_get_now();
  if (replay())
    replay_changed();
}

WebHost::PageClock::time_point WebHost::PageClock::now() {
  return time_point(duration(emscripten_get_now()));
}

double WebHost::wall_of(pc::Time time) const {
  return pace_.wall_of(time).time_since_epoch().count();
}

pc::Time WebHost::time_of(double wall) const {
  return pace_.time_of(PageClock::time_point(PageClock::duration(wall)));
}

uint64_t WebHost::frame_at(pc::Time time) const {
  return stream_frame_at(stream_origin_, time);
}

pc::Time WebHost::time_at(uint64_t frame) const {
  return stream_time_at(stream_origin_, frame);
}

void WebHost::follow_sound_state() {
  bool running = options_.fm_card && kx_sound_running() && !replay_quiet_;
  if (streaming_ && !running) {
    stop_stream();
  } else if (!streaming_ && running) {
    // The stream starts with the next frame the card makes (the chip's
    // first, when it was silent so far; a load starts it at its end).
    if (!loading())
      pc::fm_start_output();
    pc::fm_render_to_now();
    sound_.clear();
    stream_origin_ = pc::now();
    pushed_frames_ = 0;
    streaming_ = true;
    kx_sound_begin(static_cast<double>(made_frames_), options_.aids.speed / 100.0);
  }
}

void WebHost::stop_stream() {
  streaming_ = false;
  sound_.clear();
  fm_listeners_changed();
  anchor_pace();
}

void WebHost::anchor_pace() {
  Speed speed = replay() ? replay()->speed() : Speed{};
  // A live run's watcher catching up runs at twice the speed asked for.
  int hurry = live_hurry_ && replay() ? 2 : 1;
  pace_.anchor(PageClock::now(), pc::now(), speed.times * options_.aids.speed * hurry,
               speed.per * 100);
}

void WebHost::switch_offer(const std::string &name) {
  show_note("switch: " + name);
}

void WebHost::play_samples(const int16_t *frames, size_t count) {
  made_frames_ += count;
  if (streaming_)
    sound_.insert(sound_.end(), frames, frames + 2 * count);
}

void WebHost::pass_sound_on() {
  if (sound_.empty())
    return;
  if (streaming_) {
    kx_sound_push(sound_.data(), static_cast<int>(sound_.size() / 2));
    pushed_frames_ += sound_.size() / 2;
  }
  sound_.clear();
}

bool WebHost::wait_for_worklet(uint64_t frame, bool keys_end_wait) {
  double taken = kx_sound_taken();
  double stalled_since = emscripten_get_now();
  while (taken < static_cast<double>(frame)) {
    double wait = (static_cast<double>(frame) - taken) * 1000 / pc::kFmSampleRate + 100;
    if (blinking_)
      wait = std::min(wait, kBlinkSliceMs);
    // The worklet's answer at that frame ends the wait, as a key does.
    kx_sound_wake_at(static_cast<double>(frame));
    kx_wait(wait);
    double now = last_yield_ = emscripten_get_now();
    if (blinking_)
      update_picture();
    if (take_keys() && keys_end_wait)
      return false;
    follow_sound_state();
    if (!streaming_)
      return false;
    double now_taken = kx_sound_taken();
    if (now_taken != taken) {
      taken = now_taken;
      stalled_since = now;
    } else if (now - stalled_since > kSoundStallMs) {
      kx_sound_stalled();
      stop_stream();
      return false;
    }
  }
  return true;
}

pc::Time WebHost::wait_until(pc::Time until) {
  double seconds = static_cast<double>(pc::now()) / pc::kTimePerSecond;
  double end = loading() ? static_cast<double>(load_end()) / pc::kTimePerSecond : -1;
  if (!options_.headless && (seconds >= g_snapshot_asked.until || seconds < g_snapshot_asked.at ||
                             end != g_snapshot_asked.end)) {
    g_snapshot_asked = {seconds, kx_snapshot_due(seconds, end), end};
    if (g_snapshot_asked.until <= seconds) {
      // Taken once what acts at this moment has acted.
      ScriptTime stands = moment_after(moment_time(Moment::idle, pc::now()));
      if (std::string key = halt_snapshot_key(stands); !key.empty()) {
        std::string moment = format_script_time(stands);
        auto top = static_cast<double>(reinterpret_cast<uintptr_t>(sbrk(0)));
        if (kx_snapshot(name_, key.data(), static_cast<int>(key.size()), moment.c_str(), seconds,
                        top))
          return resume_as_load(*this, halt_end()); // this session is made anew
      }
    }
  }
  if (options_.headless || loading()) {
    yield_now_and_then();
    return until;
  }
  until = follow_live(until);
  if (replay() && replay()->skipping_to()) {
    yield_now_and_then(); // a jump forward: as fast as the machine goes
    return until;
  }
  if (replay() && replay()->paused())
    return wait_while_replay_paused();
  pc::Time woke = halt_until(until);
  // As in the window: a busy stretch counts from the halt's end, so that
  // the frame drawn after a halt is shown when it is done, not half drawn.
  last_halt_ = emscripten_get_now();
  return woke;
}

pc::Time WebHost::halt_until(pc::Time until) {
  follow_sound_state();
  if (!streaming_)
    return wait_by_page_clock(until);
  // Nothing can change the sound before `until`: make it all now, and wake
  // when the worklet is a lead away from needing more.
  pc::fm_render_to(until);
  pass_sound_on();
  uint64_t target = frame_at(until);
  if (wait_for_worklet(target > kSoundLead ? target - kSoundLead : 0, true))
    return until;
  if (!streaming_)
    return wait_by_page_clock(until);
  // A key: the machine's time is what the worklet has taken, plus the lead.
  uint64_t taken = static_cast<uint64_t>(kx_sound_taken());
  return std::clamp(time_at(taken + kSoundLead), pc::now(), until);
}

pc::Time WebHost::wait_by_page_clock(pc::Time until) {
  pace_.keep_reasonable(pc::now());
  double deadline = wall_of(until);
  for (;;) {
    double now = emscripten_get_now();
    // Nobody listens: the frames are made (a --wav file takes them) and
    // dropped.
    pc::fm_render_to(std::clamp(time_of(now), pc::now(), until));
    pass_sound_on();
    if (take_keys())
      return std::clamp(time_of(emscripten_get_now()), pc::now(), until);
    if (now >= deadline)
      break;
    double wait = deadline - now;
    if (blinking_)
      wait = std::min(wait, kBlinkSliceMs);
    kx_wait(wait);
    last_yield_ = emscripten_get_now();
    // Nothing draws during a halt; only the blink phases change the picture.
    if (blinking_)
      update_picture();
  }
  return until;
}

void WebHost::on_poll() {
  if (options_.headless || loading() || (replay() && replay()->skipping_to())) {
    yield_now_and_then();
    return;
  }
  while (replay() && replay()->paused())
    wait_while_replay_paused();
  follow_live(pc::now());
  // A program that counts loops instead of halting still runs at the
  // machine's speed: the worklet's or the page's.
  follow_sound_state();
  pc::fm_render_to_now();
  pass_sound_on();
  if (streaming_) {
    uint64_t target = frame_at(pc::now());
    double taken = kx_sound_taken();
    if (static_cast<double>(target) > taken + kSoundLead) {
      // A key does not end this wait: the program is busy.
      while (!wait_for_worklet(target - kSoundLead, false) && streaming_) {
      }
      show_busy_picture();
      return;
    }
  }
  if (!streaming_)
    pace_.keep_reasonable(pc::now());
  double now = emscripten_get_now();
  double due = streaming_ ? now : wall_of(pc::now());
  if (due > now + 2 || now - last_yield_ >= kYieldIntervalMs) {
    kx_wait(std::max(0.0, due - now));
    last_yield_ = emscripten_get_now();
    take_keys();
    show_busy_picture();
  }
}

void WebHost::show_busy_picture() {
  // As in the window: a frame drawn after a halt is shown when it is done,
  // not half drawn; a long busy stretch is shown every so often.
  if (emscripten_get_now() - std::max(last_picture_, last_halt_) >= kBusyPictureMs)
    update_picture();
}

void WebHost::sound_finished() {
  if (!streaming_)
    return;
  pass_sound_on();
  // The worklet plays the rest before the page goes on (to the next
  // program, whose stream starts anew).
  double end = emscripten_get_now() + kSoundDrainMs;
  double pushed = static_cast<double>(pushed_frames_);
  while (kx_sound_taken() < pushed && emscripten_get_now() < end) {
    kx_sound_wake_at(pushed);
    kx_wait(end - emscripten_get_now());
  }
  streaming_ = false;
}

void WebHost::yield_now_and_then() {
  double now = emscripten_get_now();
  if (now - last_yield_ < kHeadlessYieldIntervalMs)
    return;
  kx_wait(0);
  last_yield_ = emscripten_get_now();
}

void WebHost::frame_ready() {
  Session::frame_ready();
  if (options_.splits && !loading())
    show_split_timer();
  if (options_.headless || loading())
    return;
  pc::fm_render_to_now();
  pass_sound_on();
  show_replay_line();
  if (!skips_picture())
    update_picture();
}

void WebHost::show_split_timer() {
  std::vector<std::string> lines = achievements().timer_lines();
  if (play_began_ >= 0) {
    double now = emscripten_get_now();
    lines.push_back(split_wall_line(static_cast<int64_t>(now - part_began_),
                                    static_cast<int64_t>(now - play_began_)));
  }
  std::string text;
  for (const std::string &line : lines)
    text += (text.empty() ? "" : "\n") + line;
  if (text == split_timer_)
    return;
  split_timer_ = text;
  kx_split_timer(text.c_str());
}

void WebHost::replay_changed() {
  const ReplayControl *replay = this->replay();
  replay_quiet_ = replay && (replay->muted() || replay->paused() || live_hurry_);
  if (replay_quiet_ && streaming_)
    stop_stream(); // its queue starts afresh when the replay sounds again
  else
    fm_listeners_changed();
  anchor_pace();
  show_replay_line();
  if (!replay || !replay->skipping_to())
    update_picture();
}

void WebHost::take_live_lines() {
  double version = kx_live_version();
  if (version < 0 || version == live_version_)
    return;
  live_version_ = version;
  std::vector<Action> all;
  std::string error;
  if (!parse_script(options_.script, all, error))
    return;
  std::vector<Action> more;
  for (Action &action : all)
    if (action.line > live_last_line_)
      more.push_back(std::move(action));
  if (more.empty())
    return;
  live_last_line_ = more.back().line;
  extend_recording(std::move(more));
}

pc::Time WebHost::follow_live(pc::Time until) {
  if (live_version_ < 0)
    return until;
  for (;;) {
    take_live_lines();
    double through = kx_live_through();
    // Ended (the recording is whole now), or a game key took over.
    if (through < 0 || !replay())
      return until;
    auto newest = static_cast<uint32_t>(through);
    // Interrupt newest + 1 may bring keys not here yet: the machine stops
    // just before it.
    pc::Time edge = tick_time(newest + 1) - 1;
    pc::Time behind = tick_time(newest) > pc::now() ? tick_time(newest) - pc::now() : 0;
    if (behind > kLiveFarBehind)
      catch_up(tick_time(newest) - kLiveCaughtUp);
    bool hurry = behind > kLiveBehind || (live_hurry_ && behind > kLiveCaughtUp);
    if (hurry != live_hurry_) {
      live_hurry_ = hurry;
      replay_changed();
    }
    if (pc::now() < edge)
      return std::min(until, edge);
    if (streaming_)
      stop_stream(); // the sound starts again with the next lines
    kx_wait(kLiveWaitMs);
    last_yield_ = emscripten_get_now();
    take_keys();
    // The clock goes on from here, not from before the wait.
    anchor_pace();
  }
}

void WebHost::show_replay_line() {
  std::string line = replay() ? replay()->line(pc::now()) : "";
  // Again now and then: the page's own line may have come and gone.
  double now = emscripten_get_now();
  bool again = !line.empty() && now - replay_line_said_ >= kReplayLineMs;
  if (line == replay_line_ && !again)
    return;
  replay_line_ = line;
  replay_line_said_ = now;
  kx_replay_line(line.empty() ? "Playing live from the replay" : line.c_str());
}

bool WebHost::skips_picture() const {
  const ReplayControl *replay = this->replay();
  return replay &&
         (replay->skipping_to() ||
          (replay->speed().times > 1 && emscripten_get_now() - last_picture_ < kFastPictureMs));
}

pc::Time WebHost::wait_while_replay_paused() {
  update_picture();
  show_replay_line();
  while (replay() && replay()->paused()) {
    kx_wait(kPausedWakeMs);
    last_yield_ = emscripten_get_now();
    if (take_keys())
      break;
    show_replay_line();
  }
  return pc::now();
}

void WebHost::waiting_for_key() {
  Session::waiting_for_key();
  if (!options_.headless && !loading())
    update_picture();
}

void WebHost::went_live() {
  begin();
  // Keys pressed while the state loaded (a held F8's repeats) are dropped,
  // as a window closed for the load drops them.
  char code[32];
  while (kx_take_key(code, sizeof code) >= 0) {
  }
  if (!options_.headless)
    update_picture();
}

void WebHost::show_note(const std::string &note) {
  kx_note(note.c_str());
}

bool WebHost::take_keys() {
  bool any = false;
  if (double seconds = kx_take_seek(); seconds >= 0) {
    any = true;
    seek_replay(static_cast<pc::Time>(seconds * pc::kTimePerSecond));
  }
  char code[32];
  for (int modifiers; (modifiers = kx_take_key(code, sizeof code)) >= 0;) {
    std::string_view name = code;
    if (name.rfind("Up:", 0) == 0) {
      let_go(name.substr(3)); // ends no wait: nothing enters
      continue;
    }
    any = true;
    if (name.rfind("Button:", 0) == 0) {
      button_pressed(std::atoi(code + 7), static_cast<uint8_t>(modifiers));
      continue;
    }
    std::optional<Keystroke> keystroke;
    if (name.rfind("Char:", 0) == 0 && name.size() == 6)
      keystroke = keystroke_for_character(name[5]);
    else if (uint16_t scan = xt_scan_code_of_dom_code(name))
      keystroke = Keystroke{false, 0, scan, static_cast<uint8_t>(modifiers)};
    if (keystroke)
      key_pressed(*keystroke);
    // A character typed on the device's keyboard is let go at once.
    if (keystroke && name.rfind("Char:", 0) == 0)
      key_released(*keystroke);
  }
  return any;
}

// A key or button let go ("*": all of them).
void WebHost::let_go(std::string_view name) {
  if (name == "*")
    release_held();
  else if (name.rfind("Button:", 0) == 0)
    button_released(std::atoi(std::string(name.substr(7)).c_str()));
  else if (uint16_t scan = xt_scan_code_of_dom_code(name))
    key_released(Keystroke{false, 0, scan, 0});
}

void WebHost::update_picture() {
  BlinkPhases blink = blink_phases(std::chrono::duration_cast<std::chrono::nanoseconds>(
      PageClock::now() - PageClock::time_point(PageClock::duration(blink_origin_))));
  frame_.set_display_size(kx_display_width(), kx_display_height());
  frame_.set_strip(text_strip());
  frame_.presenter().set_clock(emscripten_get_now() / 1000);
  bool changed = frame_.update(blink.characters_on, blink.cursor_on);
  // A calm fade goes on as blinking does: the halts wake to show it.
  blinking_ = frame_.blinks() || frame_.presenter().calming();
  last_picture_ = emscripten_get_now();
  if (!changed)
    return;
  // Text mode with the cursor showing: the game wants typing (the name
  // entry); the menus hide the cursor.
  bool text_wanted = wants_text();
  if (text_wanted != text_wanted_) {
    text_wanted_ = text_wanted;
    kx_text_wanted(text_wanted);
  }
  rects_.clear();
  for (const Rect &rect : frame_.rects())
    rects_.insert(rects_.end(), {rect.x, rect.y, rect.w, rect.h});
  kx_show(frame_.rgba(), frame_.width(), frame_.height(), rects_.data(),
          static_cast<int>(frame_.rects().size()));
}

void WebHost::captured(const Action &action) {
  std::ifstream file(action.file, std::ios::binary);
  std::vector<uint8_t> data{std::istreambuf_iterator<char>(file), {}};
  kx_capture(action.file.c_str(), data.data(), static_cast<int>(data.size()),
             action.kind == Action::Kind::screen);
  // The page holds it now; the game's directory is the browser's storage.
  std::remove(action.file.c_str());
}

void WebHost::exec_program(const std::string &path) {
  std::string program = page_program(path);
  if (program.empty())
    return;
  Continuation continuation = hand_over();
  StateOptions states = passed_states(&continuation);
  g_exec = PageExec{program, options_.passed_on};
  for (std::string &option : continuation_options(continuation))
    g_exec.args.push_back(std::move(option));
  for (std::string &option : state_options(states))
    g_exec.args.push_back(std::move(option));
  g_exec_pending = true;
  // The page's process ends here; main starts the next program.
  throw pc::PowerOff{0};
}

std::string WebHost::start_anew(const std::string &first, const std::vector<std::string> &options) {
  std::string program = page_program(first);
  if (program.empty())
    return "no program " + printable(first) + " in the page";
  // The sound of this run stops here; the fresh one's stream starts anew.
  streaming_ = false;
  sound_.clear();
  g_exec = PageExec{program, options, true};
  g_exec_pending = true;
  throw pc::PowerOff{0};
}

} // namespace host

// The page's screenshot button: the screen as a `screen` capture shows it,
// at the adapter's own size, into /screenshot.png (outside the game's
// folder). Called between the machine's steps (the page's events run while
// the machine waits).
extern "C" EMSCRIPTEN_KEEPALIVE int kx_page_screenshot() {
  return host::g_running && host::g_running->save_screenshot("/screenshot.png") ? 1 : 0;
}

// The page's panel of quick saves: the slot F2 saves to now.
extern "C" EMSCRIPTEN_KEEPALIVE int kx_page_slot() {
  return host::WebHost::running_slot();
}

// The overlay over a watched run (page_overlay.js): the game's state report
// (score, mission), the program running, and the timer interrupts since the
// run's power on.
extern "C" EMSCRIPTEN_KEEPALIVE const char *kx_page_report() {
  static std::string report;
  report = host::g_running ? pc::report_state() : "{}";
  return report.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char *kx_page_program() {
  return host::WebHost::running_program();
}

extern "C" EMSCRIPTEN_KEEPALIVE double kx_page_ticks() {
  return host::g_running ? static_cast<double>(pc::ticks()) : -1;
}
