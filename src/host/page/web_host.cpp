#include "host/page/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "host/page/dom_keys.h"
#include "host/run/blink.h"
#include "host/run/keystroke.h"
#include "host/run/options.h"

// The page's side (page.js keeps the state these use).
// clang-format off
EM_JS(void, kx_wait, (double ms), {
  Asyncify.handleSleep(function(wakeUp) { Module.kxSleep(ms, wakeUp); });
});
EM_JS(int, kx_take_key, (char *code, int size), { return Module.kxTakeKey(code, size); });
EM_JS(void, kx_show, (const uint8_t *rgba, int width, int height), {
  Module.kxShow(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(void, kx_play, (const int16_t *frames, int count, int rate), {
  Module.kxPlay(HEAP16.subarray(frames >> 1, (frames >> 1) + 2 * count), count, rate);
});
EM_JS(int, kx_sound_wanted, (), { return Module.kxSoundWanted(); });
EM_JS(void, kx_capture, (const char *name, const uint8_t *data, int size, int binary), {
  Module.kxCapture(UTF8ToString(name), HEAPU8.subarray(data, data + size), binary);
});
// clang-format on

namespace host {

namespace {

// While sound plays, a halt wakes this often to pass the FM output on.
constexpr double kSoundSliceMs = 20;
// Text blinks: wake this often to show the phases.
constexpr double kBlinkSliceMs = 50;
// A program that runs without halting lets the page handle its events
// this often; headless runs too, so that the page stays alive.
constexpr double kYieldIntervalMs = 16;
constexpr double kHeadlessYieldIntervalMs = 250;

constexpr const char *kPrograms[] = {"KXSTART", "KXEGAHI", "KXEGALO", "KXHERC", "KXCOLOR"};

PageExec g_exec;
bool g_exec_pending = false;

// "/kestrax/KXEGAHI.EXE" -> "KXEGAHI", when it is one of the page's programs.
std::string program_of(const std::string &path) {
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

} // namespace

bool WebHost::take_exec(PageExec &exec) {
  if (!g_exec_pending)
    return false;
  exec = std::move(g_exec);
  g_exec_pending = false;
  return true;
}

void WebHost::begin() {
  pace_.anchor(PageClock::now(), pc::now());
  last_yield_ = emscripten_get_now();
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

pc::Time WebHost::wait_until(pc::Time until) {
  if (options_.headless) {
    yield_now_and_then();
    return until;
  }
  pace_.keep_reasonable(pc::now());
  double deadline = wall_of(until);
  for (;;) {
    double now = emscripten_get_now();
    pc::fm_render_to(std::clamp(time_of(now), pc::now(), until));
    pass_sound_on();
    if (take_keys())
      return std::clamp(time_of(emscripten_get_now()), pc::now(), until);
    if (now >= deadline)
      break;
    double wait = deadline - now;
    if (kx_sound_wanted())
      wait = std::min(wait, kSoundSliceMs);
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
  if (options_.headless) {
    yield_now_and_then();
    return;
  }
  // A program that counts loops instead of halting still runs at the
  // machine's speed.
  pace_.keep_reasonable(pc::now());
  double now = emscripten_get_now();
  double due = wall_of(pc::now());
  if (due > now + 2 || now - last_yield_ >= kYieldIntervalMs) {
    kx_wait(std::max(0.0, due - now));
    last_yield_ = emscripten_get_now();
    take_keys();
    update_picture();
  }
  pc::fm_render_to_now();
  pass_sound_on();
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
  if (options_.headless)
    return;
  pc::fm_render_to_now();
  pass_sound_on();
  update_picture();
}

void WebHost::waiting_for_key() {
  Session::waiting_for_key();
  if (!options_.headless)
    update_picture();
}

bool WebHost::take_keys() {
  bool any = false;
  char code[32];
  for (int modifiers; (modifiers = kx_take_key(code, sizeof code)) >= 0;) {
    Keystroke keystroke;
    keystroke.scan = xt_scan_code_of_dom_code(code);
    keystroke.modifiers = static_cast<uint8_t>(modifiers);
    if (keystroke.scan)
      key_pressed(keystroke);
    any = true;
  }
  return any;
}

void WebHost::play_samples(const int16_t *frames, size_t count) {
  sound_.insert(sound_.end(), frames, frames + 2 * count);
}

void WebHost::pass_sound_on() {
  if (sound_.empty())
    return;
  kx_play(sound_.data(), static_cast<int>(sound_.size() / 2), pc::kFmSampleRate);
  sound_.clear();
}

void WebHost::update_picture() {
  pc::Picture picture = pc::scan_out();
  RenderSettings settings{options_.phosphor, true, true};
  blinking_ = picture.kind == pc::Picture::Kind::text && text_blinks(picture.text);
  if (blinking_) {
    BlinkPhases blink = blink_phases(
        std::chrono::duration_cast<std::chrono::nanoseconds>(PageClock::now() - pace_.origin()));
    settings.blink_on = blink.characters_on;
    settings.cursor_on = blink.cursor_on;
  }
  render(picture, font_, settings, image_);
  if (image_ == shown_image_)
    return;
  std::swap(image_, shown_image_);
  rgba_.resize(shown_image_.pixels.size() * 4);
  uint8_t *to = rgba_.data();
  for (uint32_t pixel : shown_image_.pixels) {
    *to++ = static_cast<uint8_t>(pixel >> 16);
    *to++ = static_cast<uint8_t>(pixel >> 8);
    *to++ = static_cast<uint8_t>(pixel);
    *to++ = 0xFF;
  }
  kx_show(rgba_.data(), shown_image_.width, shown_image_.height);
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
  std::string program = program_of(path);
  if (program.empty())
    return;
  Continuation continuation = hand_over();
  g_exec.program = program;
  g_exec.args = options_.passed_on;
  for (std::string &option : continuation_options(continuation))
    g_exec.args.push_back(std::move(option));
  g_exec_pending = true;
  // The page's process ends here; main starts the next program.
  throw pc::PowerOff{0};
}

} // namespace host
