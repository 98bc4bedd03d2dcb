// What speech says, decided from what a sighted player sees: the text
// screen as text, and in graphics the game's state report. Every host
// asks the same decider, so the window, the page and a headless run say the
// same words at the same ticks.
//
// A text screen: the rows that changed since the last finished picture,
// top to bottom, each as one utterance (a new page says all its rows); a
// row that grew by one character (a name being typed) says that character;
// a row whose colours alone changed (a menu's bar moving onto it) says the
// row. Frames and shading are not said. In graphics: each new screen of the
// game (a briefing, play, a bonus round, game over), and on asking the
// score, the jets, the mission and the targets left.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace host {

// A row of the text screen as speech says it: UTF-8, frames and shading
// left out, runs of spaces made one, no space at either end.
std::string spoken_row(const uint16_t *cells, int columns = 80);

// The integer field `name` of a state report; `fallback` when it has none.
long report_number(const std::string &report, const char *name, long fallback = 0);
// The string field `name` of a state report; "" when it has none.
std::string report_text(const std::string &report, const char *name);

class SpeechDecider {
public:
  // The utterances for a finished picture of the text screen.
  std::vector<std::string> text_screen(const pc::TextScreen &screen);
  // The utterances for a finished picture in graphics, from the state
  // report.
  std::vector<std::string> play_screen(const std::string &report);
  // The answer to the host's key in play.
  static std::string status(const std::string &report);
  // The next picture is said whole.
  void forget() {
    have_text_ = false;
    screen_.clear();
  }

private:
  static constexpr int kRows = 25;
  bool have_text_ = false;
  std::array<std::string, kRows> rows_;                // as last said
  std::array<std::array<uint8_t, 80>, kRows> colours_; // their attributes
  std::string screen_; // the game's screen in graphics, as last said
};

} // namespace host
