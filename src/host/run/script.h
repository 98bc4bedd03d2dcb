// The script: timed keystrokes and captures, one action per line.
//
//   TICK key NAME [NAME...]   TICK type TEXT   TICK screen FILE
//   TICK text FILE            TICK state FILE  TICK quit
//
// TICK counts timer interrupts since the first program of the run started;
// TICK+MICROSECONDS is a moment after it (script_time.h).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/run/keystroke.h"
#include "host/run/script_time.h"

namespace host {

struct Action {
  enum class Kind { keys, screen, text, state, quit } kind;
  uint32_t tick;
  std::optional<pc::Time> after; // TICK+MICROSECONDS: virtual time after tick_time(tick)
  std::vector<Keystroke> keys;   // keys
  std::string file;              // screen, text, state
  int line;
};

// Reads the script. On a mistake returns false with `error` as
// "FILE:LINE: what is wrong".
bool parse_script(const std::string &path, std::vector<Action> &actions, std::string &error);

// The same from text already read; `path` only names it in errors.
bool parse_script_text(const std::string &text, const std::string &path,
                       std::vector<Action> &actions, std::string &error);

} // namespace host
