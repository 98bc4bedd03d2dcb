/*
 * Turns each finished picture into spoken words: picture asks the decider about the report in
 * graphics mode or about the text screen otherwise, and say writes each utterance to the log and
 * hands it to the voice.
 */
#include "host/run/aids/speech.h"

#include <cerrno>
#include <cstring>

#include "pc/video.h"

namespace host {

Speech::~Speech() {
  if (log_)
    std::fclose(log_);
}

bool Speech::open_log(const std::string &path, bool append, std::string &error) {
  log_ = std::fopen(path.c_str(), append ? "ae" : "we");
  if (!log_)
    error = "cannot write " + path + ": " + std::strerror(errno);
  return log_ != nullptr;
}

void Speech::picture(uint32_t tick) {
  std::vector<std::string> said;
  if (pc::video::shows_graphics()) {
    said = decider_.play_screen(pc::report_state());
  } else {
    pc::Picture picture = pc::scan_out();
    // Pictures of any other kind say nothing.
    if (picture.kind == pc::Picture::Kind::text)
      said = decider_.text_screen(picture.text);
  }
  for (const std::string &words : said)
    say(tick, words);
}

void Speech::status(uint32_t tick) {
  say(tick, SpeechDecider::status(pc::report_state()));
}

void Speech::repeat(uint32_t tick) {
  decider_.forget();
  picture(tick);
}

void Speech::say(uint32_t tick, const std::string &words) {
  // After the first failed write the log is left alone and the reason kept; the voice still gets
  // every utterance.
  if (log_ && problem_.empty() && std::fprintf(log_, "%u %s\n", tick, words.c_str()) < 0)
    problem_ = std::string("cannot write the speech log: ") + std::strerror(errno);
  if (voice_)
    voice_(words);
}

void Speech::flush() {
  // A flush failure is recorded only when no earlier problem was.
  if (log_ && std::fflush(log_) != 0 && problem_.empty())
    problem_ = std::string("cannot write the speech log: ") + std::strerror(errno);
}

} // namespace host
