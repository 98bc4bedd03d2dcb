/*
 * Runs the machine in an SDL window, tying machine time to the wall clock through a pair of
 * origins (wall_origin_, time_origin_) that begin(), resume_machine() and keep_pace_reasonable()
 * set. Halts wait in idle_until() until the wall clock reaches the machine's time, pumping events
 * and rendering FM output in slices. Busy programs are paced in poll(). Window, key and gamepad
 * events become keystrokes, pause, fullscreen or screenshot requests, and a closed window throws
 * PowerOff out of the machine. Pictures are compared with the last one and only the changed
 * rectangle is scaled and copied to the window surface.
 */
#include "host/window_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "host/key_names.h"
#include "host/screenshot.h"
#include "host/sdl_keys.h"

namespace host {

namespace {

using namespace std::chrono_literals;

// The wall clock may fall behind the machine (a slow stretch); it is then
// taken as the new starting point instead of being caught up.
constexpr auto kMaxLag = 100ms;
// While sound plays, a halt wakes this often to pass on the FM output.
constexpr auto kSoundSlice = 10ms;
constexpr int kSoundLeadMs = 20; // silence put ahead when the queue ran dry
constexpr int kSoundMaxQueueMs = 80;
// A program that draws without halting is shown this often.
constexpr auto kBusyPresentInterval = 50ms;
constexpr auto kPumpInterval = 10ms;
// VGA text blink: the cursor every 8 frames, blinking characters every 16,
// at 70 frames a second.
constexpr auto kCursorPhase = 114ms;
constexpr auto kBlinkPhase = 229ms;

// Text screens compare cells and cursor fields only; graphics compare size, the hercules flag and
// pixels, so an unchanged frame skips rendering.
bool same_picture(const pc::Picture &a, const pc::Picture &b) {
  if (a.kind != b.kind)
    return false;
  if (a.kind == pc::Picture::Kind::text) {
    const pc::TextScreen &s = a.text, &t = b.text;
    return std::equal(std::begin(s.cells), std::end(s.cells), std::begin(t.cells)) &&
           s.monochrome == t.monochrome && s.cursor_column == t.cursor_column &&
           s.cursor_row == t.cursor_row && s.cursor_visible == t.cursor_visible &&
           s.cursor_start == t.cursor_start && s.cursor_end == t.cursor_end;
  }
  return a.width == b.width && a.height == b.height && a.hercules == b.hercules &&
         a.pixels == b.pixels;
}

} // namespace

WindowHost::~WindowHost() {
  // Controllers, audio device and window are released before SDL_Quit shuts the library down.
  gamepad_.close_all();
  if (audio_)
    SDL_CloseAudioDevice(audio_);
  if (window_)
    SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool WindowHost::open(std::string &error) {
  // A plain framebuffer: only the rectangles that changed travel to the display.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  // A monitor of the time: 4:3, 640x480 at scale 1.
  int scale = options_.scale;
  // A scale of 0 picks one: 2 when the usable display is at least 1000 pixels tall, so 960 fits,
  // else 1.
  if (scale == 0) {
    SDL_Rect usable;
    scale = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h >= 1000 ? 2 : 1;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE;
  if (options_.fullscreen)
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(name_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * scale,
                             480 * scale, flags);
  // show() draws through this surface, so a window without one fails here.
  if (!window_ || !SDL_GetWindowSurface(window_)) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 320, 240);
  // Controllers are a comfort: without the subsystem there are none.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

  // The sound libraries print their own complaints when there is no
  // device; the one-line notice below says enough.
  std::fflush(stderr);
  // Stderr goes to /dev/null only while the audio subsystem starts and is put back below; if dup
  // fails it is left alone.
  int saved_stderr = dup(2);
  int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_stderr >= 0 && null >= 0)
    dup2(null, 2);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{}, have{};
    want.freq = pc::kFmSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    // SDL converts to whatever the device takes.
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  std::fflush(stderr);
  if (saved_stderr >= 0) {
    dup2(saved_stderr, 2);
    close(saved_stderr);
  }
  if (null >= 0)
    close(null);
  if (audio_) {
    // Four bytes a frame (two 16-bit channels); a rate of 48000 would give 192 bytes a
    // millisecond.
    audio_bytes_per_ms_ = pc::kFmSampleRate * 4 / 1000;
    // The device plays at once; with an empty queue SDL plays silence.
    SDL_PauseAudioDevice(audio_, 0);
  } else {
    std::fprintf(stderr, "%s: no sound device (%s); running silent\n", name_, SDL_GetError());
  }
  // Starts the timers behind kPumpInterval and kBusyPresentInterval.
  last_pump_ = last_present_ = Clock::now();
  return true;
}

void WindowHost::begin() {
  wall_origin_ = Clock::now();
  time_origin_ = pc::now();
}

// Splits into whole seconds and a remainder below kTimePerSecond so the multiplication by 1e9
// stays small; times before the origin map to the wall origin.
WindowHost::Clock::time_point WindowHost::wall_of(pc::Time time) const {
  pc::Time elapsed = time > time_origin_ ? time - time_origin_ : 0;
  uint64_t seconds = elapsed / pc::kTimePerSecond;
  uint64_t rest = elapsed % pc::kTimePerSecond;
  auto ns =
      std::chrono::nanoseconds(seconds * 1000000000ull + rest * 1000000000ull / pc::kTimePerSecond);
  return wall_origin_ + std::chrono::duration_cast<Clock::duration>(ns);
}

// The inverse of wall_of(), with wall times before the origin giving the machine's origin.
pc::Time WindowHost::time_of(Clock::time_point wall) const {
  if (wall <= wall_origin_)
    return time_origin_;
  uint64_t ns = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(wall - wall_origin_).count());
  return time_origin_ + ns / 1000000000ull * pc::kTimePerSecond +
         ns % 1000000000ull * pc::kTimePerSecond / 1000000000ull;
}

void WindowHost::keep_pace_reasonable() {
  auto now = Clock::now();
  // When the wall clock is over 100 ms past the machine, the origins restart at now, so the
  // machine is not raced to catch up.
  if (now - wall_of(pc::now()) > kMaxLag) {
    wall_origin_ = now;
    time_origin_ = pc::now();
  }
}

// Returns `until` when the deadline passes, or, once a key or gamepad repeat arrives, the machine
// time matching now, clamped between pc::now() and `until`.
pc::Time WindowHost::idle_until(pc::Time until) {
  key_arrived_ = false;
  // Every halt sees focus changes and F12, even one that is behind time.
  pump_events();
  halt_comforts();
  keep_pace_reasonable();
  auto deadline = wall_of(until);
  for (;;) {
    auto now = Clock::now();
    // The sound goes on while the program sleeps, in small pieces.
    if (audio_)
      pc::fm_render_to(std::clamp(time_of(now), pc::now(), until));
    if (now >= deadline)
      break;
    auto wake = std::min(deadline, gamepad_.next_repeat());
    // Rounding up keeps a sub-millisecond remainder from becoming a zero timeout and a busy spin.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(wake - now, 0ns));
    if (audio_)
      wait = std::min<std::chrono::milliseconds>(wait, kSoundSlice);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(wait.count()))) {
      handle(event);
      pump_events();
    }
    if (gamepad_.repeat(Clock::now()))
      key_arrived_ = true;
    stop_if_closed();
    // A pause resets the origins and a screenshot costs time, so the deadline is computed again.
    if (paused_ || screenshot_asked_) {
      halt_comforts();
      deadline = wall_of(until);
    }
    if (dirty_)
      show({});
    if (key_arrived_)
      return std::clamp(time_of(Clock::now()), pc::now(), until);
  }
  return until;
}

void WindowHost::poll() {
  auto now = Clock::now();
  if (now - last_pump_ >= kPumpInterval)
    pump_events();
  gamepad_.repeat(now);
  wait_while_paused();
  // A program that counts loops instead of halting still runs at the
  // machine's speed: let the wall clock catch up.
  keep_pace_reasonable();
  auto due = wall_of(pc::now());
  // Sleeps only when the machine is more than 2 ms ahead of the wall clock.
  if (due > now + 2ms) {
    std::this_thread::sleep_until(due);
    pump_events();
  }
  stop_if_closed();
  if (audio_)
    pc::fm_render_to_now();
  // A program that never halts or finishes a frame is still shown every 50 ms.
  if (Clock::now() - last_present_ >= kBusyPresentInterval)
    update_picture();
}

void WindowHost::frame_ready() {
  Session::frame_ready();
  if (audio_)
    pc::fm_render_to_now();
  update_picture();
}

void WindowHost::pump_events() {
  last_pump_ = Clock::now();
  SDL_Event event;
  while (SDL_PollEvent(&event))
    handle(event);
}

void WindowHost::stop_if_closed() {
  if (closed_)
    throw pc::PowerOff{0};
}

void WindowHost::handle(const SDL_Event &event) {
  switch (event.type) {
  case SDL_QUIT:
    closed_ = true;
    break;
  case SDL_WINDOWEVENT:
    if (event.window.event == SDL_WINDOWEVENT_CLOSE)
      closed_ = true;
    else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
             event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
      dirty_ = true;
    else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && options_.pause_unfocused)
      pause_machine();
    else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && paused_)
      resume_machine();
    break;
  case SDL_KEYDOWN: {
    if (event.key.keysym.scancode == SDL_SCANCODE_F12) {
      // Auto-repeat never asks again; the request stays set until halt_comforts() takes the
      // screenshot.
      screenshot_asked_ = screenshot_asked_ || !event.key.repeat;
      break;
    }
    SDL_Keymod held = SDL_GetModState();
    // Alt+Enter toggles fullscreen and never reaches the machine; repeats are ignored.
    if (event.key.keysym.scancode == SDL_SCANCODE_RETURN && (held & KMOD_ALT)) {
      if (!event.key.repeat) {
        bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        dirty_ = true;
      }
      break;
    }
    uint16_t scan = xt_scan_code(event.key.keysym.scancode);
    // Keys with no XT scan code are dropped.
    if (!scan)
      break;
    Keystroke key;
    key.scan = scan;
    key.modifiers =
        static_cast<uint8_t>((held & KMOD_SHIFT ? kShift : 0) | (held & KMOD_CTRL ? kCtrl : 0) |
                             (held & KMOD_ALT ? kAlt : 0) | (held & KMOD_NUM ? kNumLock : 0) |
                             (held & KMOD_CAPS ? kCapsLock : 0));
    press(key);
    key_arrived_ = true;
    break;
  }
  default:
    // Any other event may be a controller's; gamepad_ reports whether it made a key.
    if (gamepad_.handle(event, Clock::now()))
      key_arrived_ = true;
    break;
  }
}

void WindowHost::pause_machine() {
  paused_ = true;
  if (audio_)
    SDL_PauseAudioDevice(audio_, 1);
  SDL_SetWindowTitle(window_, (std::string(name_) + " (paused)").c_str());
}

void WindowHost::resume_machine() {
  paused_ = false;
  // The paused stretch is not counted as lag: the machine's clock continues from where it stopped.
  wall_origin_ = Clock::now();
  time_origin_ = pc::now();
  if (audio_)
    SDL_PauseAudioDevice(audio_, 0);
  SDL_SetWindowTitle(window_, name_);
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
  // Waits in 100 ms steps, still redrawing on expose and throwing when the window closes.
  while (paused_) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 100))
      handle(event);
    stop_if_closed();
    if (dirty_)
      show({});
  }
}

bool WindowHost::blink_phase() const {
  auto since = Clock::now() - wall_origin_;
  // Counts whole phases since the wall origin; at 300 ms, 300/229 is 1, odd, so blinking
  // characters are off, while 300/114 is 2, so the cursor is on.
  return since / kBlinkPhase % 2 == 0;
}

bool WindowHost::cursor_phase() const {
  auto since = Clock::now() - wall_origin_;
  return since / kCursorPhase % 2 == 0;
}

void WindowHost::update_picture() {
  pc::Picture picture = pc::scan_out();
  bool blink = true, cursor = true;
  // Screens without blinking keep both phases on, so time alone never forces a redraw.
  if (picture.kind == pc::Picture::Kind::text && text_blinks(picture.text)) {
    blink = blink_phase();
    cursor = cursor_phase();
  }
  bool changed = !have_picture_ || !same_picture(picture, last_picture_) || blink != shown_blink_ ||
                 cursor != shown_cursor_;
  if (changed) {
    render(picture, font_, RenderSettings{options_.phosphor, blink, cursor}, image_);
    last_picture_ = std::move(picture);
    have_picture_ = true;
    shown_blink_ = blink;
    shown_cursor_ = cursor;
    // The changed area is found against the image last shown, then the buffers swap so image_ is
    // free for the next render.
    Rect rect = changed_rect(shown_image_, image_);
    std::swap(shown_image_, image_);
    show(rect);
  } else if (dirty_) {
    show({});
  }
}

void WindowHost::show(Rect changed) {
  last_present_ = Clock::now();
  SDL_Surface *surface = SDL_GetWindowSurface(window_);
  if (!surface || shown_image_.width == 0)
    return;
  // The largest 4:3 area that fits, centred.
  SDL_Rect area{0, 0, surface->w, surface->w * 3 / 4};
  if (area.h > surface->h) {
    area.h = surface->h;
    area.w = surface->h * 4 / 3;
  }
  area.x = (surface->w - area.w) / 2;
  area.y = (surface->h - area.h) / 2;
  if (area.w <= 0 || area.h <= 0)
    return;
  // A new source or area size needs a new scaler and buffer, and a full redraw.
  if (!scaler_.matches(shown_image_.width, shown_image_.height, area.w, area.h)) {
    scaler_.configure(shown_image_.width, shown_image_.height, area.w, area.h);
    area_pixels_.assign(static_cast<size_t>(area.w) * area.h, 0);
    dirty_ = true;
  }
  // A full redraw covers the whole area; otherwise only the changed source rectangle mapped
  // through the scaler.
  Rect region = dirty_ ? Rect{0, 0, area.w, area.h} : scaler_.target_of(changed);
  if (region.empty())
    return;
  scaler_.scale(shown_image_, region, area_pixels_.data(), area.w);

  // Only a full redraw paints the bars around the 4:3 area black.
  if (dirty_)
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  const uint32_t *from = &area_pixels_[static_cast<size_t>(region.y) * area.w + region.x];
  SDL_LockSurface(surface);
  uint8_t *to = static_cast<uint8_t *>(surface->pixels) + (area.y + region.y) * surface->pitch +
                (area.x + region.x) * surface->format->BytesPerPixel;
  SDL_ConvertPixels(region.w, region.h, SDL_PIXELFORMAT_RGB888, from, area.w * 4,
                    surface->format->format, to, surface->pitch);
  SDL_UnlockSurface(surface);
  if (dirty_) {
    SDL_UpdateWindowSurface(window_);
  } else {
    SDL_Rect rect{area.x + region.x, area.y + region.y, region.w, region.h};
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
  }
  dirty_ = false;
}

void WindowHost::play_samples(const int16_t *frames, size_t count) {
  if (!audio_)
    return;
  Uint32 queued = SDL_GetQueuedAudioSize(audio_);
  // A queue over 80 ms is dropped rather than letting sound lag further behind the picture.
  if (queued > static_cast<Uint32>(kSoundMaxQueueMs * audio_bytes_per_ms_)) {
    SDL_ClearQueuedAudio(audio_);
    queued = 0;
  }
  if (queued == 0) {
    // Half the byte count because the elements are 16-bit; 192 bytes a millisecond gives 3840
    // bytes, 1920 zero samples, ahead of the frames.
    std::vector<int16_t> lead(static_cast<size_t>(kSoundLeadMs * audio_bytes_per_ms_ / 2));
    SDL_QueueAudio(audio_, lead.data(), static_cast<Uint32>(lead.size() * 2));
  }
  // Each interleaved stereo frame is four bytes.
  SDL_QueueAudio(audio_, frames, static_cast<Uint32>(count * 4));
}

} // namespace host
