// The session's side of the aids: speech for each finished picture and on
// the host's key, and the one switch's offer. Neither changes what the run
// writes: speech reads the screen and the state report, and the switch
// gives an ordinary key, which the recording holds as any other.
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
