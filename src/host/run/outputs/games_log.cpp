/*
 * Follows the games of a run through the machine's state report and writes one JSON line per game.
 * GamesLog::look reads a cut-down report at each finished picture, turns it into a GameMoment, and
 * feeds GameTracker::look. The tracker moves between no game, playing and over, and queues lines
 * that flush_lines writes at once. While the program waits for a key with none new, the report is
 * skipped and only the tick is kept; catch_up replays it before the next look or close. After game
 * over the tracker asks for the text screen, so name_in_score_review can find the typed name.
 */
#include "host/run/outputs/games_log.h"

#include <cstdlib>
#include <set>
#include <string>

#include "pc/machine.h"
#include "pc/video.h"

namespace host {

std::optional<long> number_field(const std::string &line, const char *key) {
  // The leading quote keeps a key such as "hiscore" from matching "score". Only the first match
  // counts.
  std::string quoted = std::string("\"") + key + "\":";
  size_t at = line.find(quoted);
  if (at == std::string::npos)
    return std::nullopt;
  const char *start = line.c_str() + at + quoted.size();
  char *end = nullptr;
  // strtol skips spaces and takes a sign: `{"score":1200,` gives 1200. A quoted value reads no
  // digits, so end == start and the result is nullopt.
  long value = std::strtol(start, &end, 10);
  if (end == start)
    return std::nullopt;
  return value;
}

namespace {

std::string string_field(const std::string &report, const char *key) {
  std::string quoted = std::string("\"") + key + "\":\"";
  size_t at = report.find(quoted);
  if (at == std::string::npos)
    return "";
  size_t start = at + quoted.size();
  // No escapes are handled: the value ends at the next quote, and a value left unclosed reads as
  // "".
  size_t end = report.find('"', start);
  return end == std::string::npos ? "" : report.substr(start, end - start);
}

// These screens are the ones that start a game. game_over is not among them, so a game_over with
// no game playing starts nothing.
bool in_play(const std::string &screen) {
  return screen == "briefing" || screen == "playing" || screen == "bonus_jets" ||
         screen == "bonus_saucers";
}

std::string row_text(const pc::TextScreen &text, int row, int column, int width) {
  std::string out;
  for (int c = column; c < column + width && c < 80; ++c) {
    // The screen is 80 cells a row, with the character in the low byte. Anything outside printable
    // ASCII, such as the window's box lines, reads as '?'.
    auto ch = static_cast<unsigned char>(text.cells[row * 80 + c] & 0xFF);
    out += ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '?';
  }
  return out;
}

std::string json_string(const std::string &text) {
  std::string out = "\"";
  // Only quote and backslash are escaped.
  for (char c : text) {
    if (c == '"' || c == '\\')
      out += '\\';
    out += c;
  }
  return out + '"';
}

} // namespace

std::optional<GameMoment> read_game_moment(const std::string &report, uint32_t tick) {
  std::optional<long> score = number_field(report, "score");
  std::optional<long> mission = number_field(report, "mission");
  std::string screen = string_field(report, "screen");
  // All three fields are needed. A report without them gives no moment, and look does nothing for
  // that picture.
  if (!score || !mission || screen.empty())
    return std::nullopt;
  return GameMoment{screen, *score, *mission, tick};
}

std::string name_in_score_review(const pc::TextScreen &text, long score) {
  // The review's window: its title on row 5, the ten entries on rows 7 to
  // 16 (name at column 10, score at column 38), its prompt on row 18.
  if (row_text(text, 5, 0, 80).find("[ Score Review ]") == std::string::npos ||
      row_text(text, 18, 0, 80).find("---Press any key to continue---") == std::string::npos)
    return "";
  for (int row = 7; row <= 16; ++row) {
    std::string number = row_text(text, row, 38, 6);
    // A blank field reads as 0 in strtol and would match a score of 0, so a field starting with a
    // space is passed over.
    if (std::strtol(number.c_str(), nullptr, 10) != score || number[0] == ' ')
      continue;
    std::string name = row_text(text, row, 10, 25);
    // "ACE......." becomes "ACE".
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
      name.pop_back();
    return name;
  }
  return "";
}

void GameTracker::look(const GameMoment &moment, const pc::TextScreen *text) {
  // While over, each text look tries the review until a name is found. The first moment past
  // game_over writes the finished line, then is handled below like any other, so it may start the
  // next game.
  if (over_) {
    if (text && name_.empty())
      name_ = name_in_score_review(*text, score_);
    if (moment.screen == "game_over")
      return;
    write(true);
    over_ = false;
  }
  // pre_game while playing is not a game over: the game is written unfinished.
  if (playing_ && moment.screen == "pre_game") {
    write(false); // Esc left the game; this is a new one
    playing_ = false;
  }
  // A game starts at the first in-play screen. Its tick is the zero of `ticks`, and its mission is
  // the first of `missions`.
  if (!playing_) {
    if (!in_play(moment.screen))
      return;
    playing_ = true;
    start_ = moment.tick;
    mission_ = moment.mission;
    missions_ = 1;
  }
  // Any change of mission counts as one more reached. Example: a game started on mission 1 at tick
  // 1000 that reaches mission 2 and ends at tick 4140 writes missions 2, ticks 3140.
  if (moment.mission != mission_) {
    mission_ = moment.mission;
    ++missions_;
  }
  score_ = moment.score;
  // Unsigned subtraction, so it holds across a wrap of the tick counter.
  ticks_ = moment.tick - start_;
  // The score and length are final here. The name is cleared for the review still to come.
  if (moment.screen == "game_over") {
    playing_ = false;
    over_ = true;
    name_.clear();
  }
}

void GameTracker::end() {
  if (over_)
    write(true);
  else if (playing_)
    write(false);
  // Both flags are cleared, so a second end() writes nothing.
  over_ = playing_ = false;
}

void GameTracker::write(bool finished) {
  // The name is written only for a finished game; an unfinished one has "" there.
  lines_ += "{\"program\":" + json_string(program_) + ",\"score\":" + std::to_string(score_) +
            ",\"missions\":" + std::to_string(missions_) + ",\"ticks\":" + std::to_string(ticks_) +
            ",\"finished\":" + (finished ? "true" : "false") +
            ",\"name\":" + json_string(finished ? name_ : "") + "}\n";
}

std::string GameTracker::progress() const {
  return "{\"score\":" + std::to_string(score_) + ",\"missions\":" + std::to_string(missions_) +
         ",\"playing\":" + (playing_ ? "true" : "false") +
         ",\"over\":" + (over_ ? "true" : "false") + "}";
}

std::string GameTracker::take_lines() {
  std::string lines;
  // The swap leaves lines_ empty, so each line is taken once.
  lines.swap(lines_);
  return lines;
}

bool GamesLog::open(const std::string &path, bool append, const std::string &program,
                    std::string &error) {
  tracker_.set_program(program);
  return file_.open(path, append, error);
}

void GamesLog::look() {
  if (!file_.is_open())
    return;
  bool in_wait = pc::halted_for_key();
  uint32_t keys = pc::keys_arrived();
  // Nothing the log reads can change while the program sits waiting for a key with none new, so
  // only the tick is kept for catch_up.
  if (in_wait && last_in_wait_ && keys == last_keys_) {
    skipped_tick_ = pc::ticks();
    return;
  }
  // The skipped tick is replayed before this look, so the tracker sees ticks in order.
  catch_up();
  last_in_wait_ = in_wait;
  last_keys_ = keys;
  // Its summary: the log reads the score, the mission and the screen.
  // Only the fields the log reads: the objects' tables are most of the
  // report's cost.
  static const std::set<std::string> kFields{"score", "mission", "screen"};
  // Only three fields are asked for, since the full report costs far more.
  last_moment_ = read_game_moment(pc::report_state(&kFields), pc::ticks());
  std::optional<GameMoment> &moment = last_moment_;
  if (!moment)
    return;
  std::optional<pc::Picture> picture;
  // The screen is scanned only after game over and only in a text mode, where the review can show.
  if (tracker_.wants_text() && !pc::video::shows_graphics())
    picture = pc::scan_out();
  tracker_.look(*moment, picture ? &picture->text : nullptr);
  flush_lines();
}

void GamesLog::catch_up() {
  // The replay repeats the last moment at the skipped tick, so a game's length takes in the idle
  // wait. No text is passed, so no name is read from it.
  if (skipped_tick_ && last_moment_) {
    GameMoment same = *last_moment_;
    same.tick = *skipped_tick_;
    tracker_.look(same, nullptr); // the text is as the last look read it
  }
  skipped_tick_.reset();
}

void GamesLog::close() {
  if (!file_.is_open())
    return;
  catch_up();
  tracker_.end();
  flush_lines();
  file_.close();
}

void GamesLog::flush_lines() {
  std::string lines = tracker_.take_lines();
  if (lines.empty())
    return;
  file_.write(lines);
  // Flushed at once, so each game's line is on disk as soon as it is known.
  file_.flush();
}

} // namespace host
