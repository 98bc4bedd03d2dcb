// --games-log: one JSON line for each game a run plays, read from the game's
// state report as the run goes: the score at game over, the missions
// reached, the game's length in ticks and the name typed for the score
// table. A game the run leaves in play (it ends, or Esc goes back to the
// menu) is written with its score then and "finished":false. The log only
// reads the machine: the run is the same with it or without it.
//
//   {"program":"KXEGAHI","score":1200,"missions":2,"ticks":3140,
//    "finished":true,"name":"ACE"}
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "host/run/outputs/output_file.h"
#include "pc/picture.h"

namespace host {

// What the log needs of one look at the game.
struct GameMoment {
  std::string screen; // the report's "screen"
  long score = 0;
  long mission = 0;
  uint32_t tick = 0;
};

// The number after "KEY": in one flat JSON line (a state report, a line of
// the log); nullopt when absent.
std::optional<long> number_field(const std::string &line, const char *key);

// The fields of a state report the log reads; nullopt when it has none
// (KXSTART's "{}").
std::optional<GameMoment> read_game_moment(const std::string &report, uint32_t tick);

// The games of a run, from one moment to the next.
class GameTracker {
public:
  // A finished picture. `text` is the text screen when one shows (the name
  // entry's score review), nullptr in graphics.
  void look(const GameMoment &moment, const pc::TextScreen *text);
  // The run ends: a game still going is written unfinished.
  void end();
  // The lines of games that ended since the last call.
  std::string take_lines();
  void set_program(const std::string &program) { program_ = program; }
  // The game as far as it has come, one JSON line for whoever follows the
  // run as it is played: the score and missions of the game in play (or of
  // the last one), and whether one is in play or over.
  //   {"score":1200,"missions":2,"playing":true,"over":false}
  std::string progress() const;
  // Whether look() wants the text screen now.
  bool wants_text() const { return over_; }

private:
  void write(bool finished);

  std::string program_;
  bool playing_ = false; // a game has started and is not over
  bool over_ = false;    // game over: the name entry may follow
  long score_ = 0, mission_ = 0, missions_ = 0;
  uint32_t start_ = 0, ticks_ = 0;
  std::string name_;
  std::string lines_;
};

// The name the score review shows for the first entry with `score`, dots
// that fill it taken off; "" when the review is not on the screen.
std::string name_in_score_review(const pc::TextScreen &text, long score);

class GamesLog {
public:
  bool open(const std::string &path, bool append, const std::string &program, std::string &error);
  bool is_open() const { return file_.is_open(); }
  // A finished picture: looks at the game and writes what ended. While the
  // program waits for a key and none has arrived since the last look, only
  // its timer interrupt runs, which writes nothing the log reads: the state
  // report is not read (it costs far more than an idle tick), and the next
  // look first takes the last such picture's tick, as a look at each would.
  void look();
  void close();
  // Closed without its last lines (a game in play is not ended).
  void abandon() { file_.close(); }
  const std::string &problem() const { return file_.problem(); }
  std::string progress() const { return tracker_.progress(); }

private:
  // The pictures skipped since the last look, as one look at the last.
  void catch_up();
  void flush_lines();

  OutputFile file_;
  GameTracker tracker_;
  // The last look: its moment, whether the program waited for a key then,
  // and the keys arrived by then.
  std::optional<GameMoment> last_moment_;
  bool last_in_wait_ = false;
  uint32_t last_keys_ = 0;
  std::optional<uint32_t> skipped_tick_; // the last picture not looked at
};

} // namespace host
