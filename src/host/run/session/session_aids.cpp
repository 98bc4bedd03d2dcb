// The session's side of the aids: speech for each finished picture and on
// the host's key, and the one switch's offer. Neither changes what the run
// writes: speech reads the screen and the state report, and the switch
// gives an ordinary key, which the recording holds as any other.
#include <cstdio>

#include "host/run/session/blink.h"
#include "host/run/session/session.h"
#include "pc/video.h"

namespace host {

namespace {

constexpr uint16_t kSpeechKey = 0x3F; // F5: the game reads no function key

} // namespace

bool Session::open_aids(std::string &error) {
  const AidOptions &aids = options_.aids;
  if (aids.controls == Controls::one_switch)
    one_switch_.emplace(aids.scan_ms);
  // Headless alone: the window's presenter reads the adapter's changes.
  if (!aids.flash_log.empty() && options_.headless) {
    flash_view_.emplace(font_, options_.phosphor, options_.look);
    flash_view_->set_aids(aids.calm, aids.colours);
  }
  if (!aids.speech && aids.speech_log.empty())
    return true;
  speech_ = std::make_unique<Speech>();
  bool append = options_.continuation.active || options_.states.append;
  if (!aids.speech_log.empty() && !speech_->open_log(aids.speech_log, append, error)) {
    error = std::string(name_) + ": " + error;
    return false;
  }
  return true;
}

void Session::note_speed() {
  if (paces_by_wall() && options_.aids.speed < 100)
    recorder_.note({pc::ticks(), std::nullopt}, "speed-" + std::to_string(options_.aids.speed));
}

void Session::aids_picture() {
  if (loading_)
    return; // a load shows and says nothing until its state's end
  if (flash_view_) {
    // On the machine's clock, as a window at full speed shows it.
    std::chrono::nanoseconds since(
        static_cast<int64_t>(static_cast<double>(pc::now()) * 1e9 / pc::kTimePerSecond));
    double seconds = std::chrono::duration<double>(since).count();
    BlinkPhases blink = blink_phases(since);
    flash_view_->set_clock(seconds);
    flash_view_->update_image(blink.characters_on, blink.cursor_on);
    flashes_.picture(flash_view_->image(), seconds);
  }
  if (speech_)
    speech_->picture(pc::ticks());
  if (one_switch_)
    if (std::optional<std::string> offer =
            one_switch_->changed(pc::now(), pc::video::shows_graphics())) {
      switch_offer(*offer);
      if (speech_)
        speech_->say(pc::ticks(), *offer);
    }
}

bool Session::finish_aids() {
  if (speech_)
    speech_->flush();
  if (!flash_view_)
    return true;
  std::FILE *file = std::fopen(options_.aids.flash_log.c_str(), "we");
  if (!file)
    return false;
  bool written = std::fprintf(file, "flashes %d\nseconds-with-too-many %d\n", flashes_.flashes(),
                              flashes_.seconds_with_too_many()) > 0;
  return std::fclose(file) == 0 && written;
}

bool Session::aid_key(Keystroke &key) {
  if (speech_ && !key.raw && key.scan == kSpeechKey &&
      (key.modifiers & (kShift | kCtrl | kAlt)) == 0) {
    if (pc::video::shows_graphics())
      speech_->status(pc::ticks());
    else
      speech_->repeat(pc::ticks());
    return true;
  }
  if (one_switch_ && OneSwitch::is_switch(key))
    key = one_switch_->offered(pc::now(), pc::video::shows_graphics());
  return false;
}

} // namespace host
