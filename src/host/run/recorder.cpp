/*
 * Writes a replayable script line by line through an OutputFile. open starts or appends the file;
 * comment, keys, action and quit each format one line and pass it to line, which adds the newline
 * and flushes at once.
 */
#include "host/run/recorder.h"

#include <cstdio>

namespace host {

bool Recorder::open(const std::string &path, bool append, std::string &error) {
  return file_.open(path, append, error);
}

void Recorder::line(const std::string &text) {
  file_.write(text + "\n");
  file_.flush();
}

void Recorder::comment(const std::string &text) {
  line("# " + text);
}

void Recorder::keys(const ScriptTime &time, const std::vector<uint16_t> &words) {
  if (words.empty())
    return;
  std::string text = format_script_time(time) + " key";
  for (uint16_t word : words) {
    char hex[12];
    // Each word becomes a blank and four uppercase hex digits, so 0x1C0D is written " 0x1C0D".
    // Twelve bytes hold that and the terminator with room to spare.
    std::snprintf(hex, sizeof hex, " 0x%04X", word);
    text += hex;
  }
  line(text);
}

void Recorder::action(const ScriptTime &time, const Action &action) {
  switch (action.kind) {
  case Action::Kind::screen:
    line(format_script_time(time) + " screen " + action.file);
    break;
  case Action::Kind::text:
    line(format_script_time(time) + " text " + action.file);
    break;
  case Action::Kind::state:
    line(format_script_time(time) + " state " + action.file);
    break;
  case Action::Kind::quit:
    quit(time);
    break;
  case Action::Kind::keys:
    break; // recorded as the words that entered
  }
}

void Recorder::quit(const ScriptTime &time) {
  line(format_script_time(time) + " quit");
}

} // namespace host
