/*
 * Decides what speech says: text screens are compared row by row with the last one kept, play
 * screens by the report's screen name, so only what changed is said. spoken_row turns cells into
 * words, report_number and report_text pull single values from the raw report, and each screen
 * kind clears the other's memory so a return to either is said in full.
 */
#include "host/run/aids/speech_decider.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "host/picture/cp437.h"

namespace host {

namespace {

// Box drawing, blocks and shading: the look of a window, not its words.
bool unsaid(char32_t c) {
  return c <= 0x20 || (c >= 0x2500 && c <= 0x25FF);
}

// How the game names its screens when speech says them.
std::string screen_words(const std::string &screen, const std::string &report) {
  if (screen == "briefing")
    return "Briefing, mission " + std::to_string(report_number(report, "mission")) + ". " +
           std::to_string(report_number(report, "targets_left")) +
           " targets left. Press Enter to fly.";
  if (screen == "playing")
    return "Flying.";
  if (screen == "bonus_jets")
    return "Bonus round against enemy jets. Press Enter to fly.";
  if (screen == "bonus_saucers")
    return "Bonus round against flying saucers. Press Enter to fly.";
  if (screen == "game_over")
    return "Game over. Score " + std::to_string(report_number(report, "score")) + ".";
  if (screen == "pre_game")
    return "Get ready.";
  return "";
}

} // namespace

std::string spoken_row(const uint16_t *cells, int columns) {
  std::string out;
  bool space = false;
  for (int column = 0; column < columns; ++column) {
    // Only the low byte, the character, is read; text_screen takes the high byte as the colour.
    // Runs of unsaid characters become one space, none at either end: "  SCORE ║ 100 " is said
    // "SCORE 100".
    char32_t c = cp437_to_unicode(static_cast<uint8_t>(cells[column]));
    if (unsaid(c)) {
      space = !out.empty();
      continue;
    }
    if (space)
      out += ' ';
    space = false;
    append_utf8(out, c);
  }
  return out;
}

long report_number(const std::string &report, const char *name, long fallback) {
  std::string key = std::string("\"") + name + "\":";
  // The first "name": anywhere in the text is taken, nested or not; a missing key gives fallback,
  // and strtol gives 0 when no digits follow.
  size_t at = report.find(key);
  if (at == std::string::npos)
    return fallback;
  return std::strtol(report.c_str() + at + key.size(), nullptr, 10);
}

std::string report_text(const std::string &report, const char *name) {
  std::string key = std::string("\"") + name + "\":\"";
  size_t at = report.find(key);
  if (at == std::string::npos)
    return "";
  at += key.size();
  size_t end = report.find('"', at);
  return end == std::string::npos ? "" : report.substr(at, end - at);
}

std::vector<std::string> SpeechDecider::text_screen(const pc::TextScreen &screen) {
  std::vector<std::string> said;
  std::array<std::string, kRows> rows;
  std::array<std::array<uint8_t, 80>, kRows> colours;
  for (int row = 0; row < kRows; ++row) {
    rows[row] = spoken_row(screen.cells + row * 80);
    for (int column = 0; column < 80; ++column)
      colours[row][column] = static_cast<uint8_t>(screen.cells[row * 80 + column] >> 8);
  }
  // Rows whose words stayed and whose colours changed: a bar moved. The
  // bar is the colour the fewest cells of the screen have.
  std::vector<int> recoloured;
  for (int row = 0; row < kRows; ++row) {
    const std::string &before = rows_[row];
    const std::string &now = rows[row];
    if (have_text_ && now == before) {
      if (colours[row] != colours_[row] && !now.empty())
        recoloured.push_back(row);
      continue;
    }
    if (now.empty())
      continue;
    // One character more at the end: a name being typed.
    if (have_text_ && now.size() > before.size() && now.compare(0, before.size(), before) == 0 &&
        !before.empty() && now.size() - before.size() <= 4 &&
        (static_cast<uint8_t>(now[before.size()]) & 0xC0) != 0x80) {
      // Up to four bytes added at a character boundary are said alone. Example: "NAME: JO" then
      // "NAME: JO E" (the trailing space of "NAME: JO " was dropped by spoken_row) says "space E".
      std::string added = now.substr(before.size());
      if (added.front() == ' ')
        added = "space " + added.substr(1);
      said.push_back(added);
      continue;
    }
    // A new or changed row is said whole; on the first text screen after play, every non-empty row
    // is.
    said.push_back(now);
  }
  if (!recoloured.empty()) {
    std::map<uint8_t, int> counts;
    for (const auto &row : colours)
      for (uint8_t colour : row)
        ++counts[colour];
    // Only the cells whose colour changed count: a row keeps its hot
    // letter's colour whether the bar is on it or not.
    auto rarest = [&](int row) {
      int fewest = 1 << 30;
      for (int column = 0; column < 80; ++column)
        if (colours[row][column] != colours_[row][column])
          fewest = std::min(fewest, counts[colours[row][column]]);
      return fewest;
    };
    // The recoloured row whose changed cells have the rarest colour wins, ties to the top row.
    // Example: a bar moving from row 5 to row 6 recolours both, but row 5's changed cells now
    // share the common colour while row 6's have the bar's, so row 6 is said.
    int bar = *std::min_element(recoloured.begin(), recoloured.end(),
                                [&](int a, int b) { return rarest(a) < rarest(b); });
    said.push_back(rows[bar]);
  }
  rows_ = rows;
  colours_ = colours;
  have_text_ = true;
  // Clearing screen_ makes the next play screen be said even when its name matches the one before
  // this text.
  screen_.clear();
  return said;
}

std::vector<std::string> SpeechDecider::play_screen(const std::string &report) {
  // Back in text, the whole screen is said again.
  have_text_ = false;
  std::string screen = report_text(report, "screen");
  // A name screen_words does not know is still remembered, so it stays unspoken until the screen
  // changes.
  if (screen == screen_)
    return {};
  screen_ = screen;
  std::string words = screen_words(screen, report);
  if (words.empty())
    return {};
  return {words};
}

std::string SpeechDecider::status(const std::string &report) {
  // Built afresh on each call and compared with nothing, so it is said every time it is asked for.
  return "Score " + std::to_string(report_number(report, "score")) + ". Jets " +
         std::to_string(report_number(report, "jets")) + ". Mission " +
         std::to_string(report_number(report, "mission")) + ". Targets left " +
         std::to_string(report_number(report, "targets_left")) + ".";
}

} // namespace host
