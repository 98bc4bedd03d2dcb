// Speech as the session gives it: the decider's utterances for each
// finished picture, written to the speech log (--speech-log, "TICK words")
// and handed to the host's voice (a speech device, the browser's speech),
// when it has one.
#pragma once
#include <cstdio>
#include <functional>
#include <string>

#include "host/run/aids/speech_decider.h"

namespace host {

class Speech {
public:
  using Voice = std::function<void(const std::string &words)>;
  ~Speech();
  // Opens the log (appending when a run goes on in another program); false
  // with the reason in `error`.
  bool open_log(const std::string &path, bool append, std::string &error);
  void set_voice(Voice voice) { voice_ = std::move(voice); }
  // A finished picture: says what changed.
  void picture(uint32_t tick);
  // The host's key in play: the score, the jets, the mission, the targets.
  void status(uint32_t tick);
  // The host's key on a text screen: all of it again.
  void repeat(uint32_t tick);
  // Says `words` at `tick` (the one-switch scan's choice, for one).
  void say(uint32_t tick, const std::string &words);
  // The log could not be written: the reason, once.
  const std::string &problem() const { return problem_; }
  void flush();

private:
  SpeechDecider decider_;
  std::FILE *log_ = nullptr;
  Voice voice_;
  std::string problem_;
};

} // namespace host
