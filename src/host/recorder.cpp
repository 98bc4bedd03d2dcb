/*
 * Writes script lines to a file: key words in hex, the screen, text and state actions, and quit,
 * each stamped with format_script_time. Every write goes through line, which does nothing while no
 * file is open and flushes after each line.
 */
#include "host/recorder.h"

#include <cerrno>
#include <cstring>

namespace host {

bool Recorder::open(const std::string &path, bool append, std::string &error) {
  // "a" adds to an existing recording, "w" empties it first. "e" asks for close-on-exec.
  file_ = std::fopen(path.c_str(), append ? "ae" : "we");
  if (!file_)
    error = "cannot write " + path + ": " + std::strerror(errno);
  return file_ != nullptr;
}

void Recorder::close() {
  if (file_)
    std::fclose(file_);
  file_ = nullptr;
}

void Recorder::line(const std::string &text) {
  if (!file_)
    return;
  std::fputs(text.c_str(), file_);
  std::fputc('\n', file_);
  // After each flush the file holds every line written so far, even if the process stops abruptly.
  std::fflush(file_);
}

void Recorder::comment(const std::string &text) {
  line("# " + text);
}

void Recorder::keys(const ScriptTime &time, const std::vector<uint16_t> &words) {
  // An empty batch of words writes no line.
  if (words.empty())
    return;
  std::string text = format_script_time(time) + " key";
  for (uint16_t word : words) {
    char hex[12];
    // Each word becomes " 0x" and four upper-case hex digits, for example 0x1C0D gives " 0x1C0D";
    // 12 bytes hold that and the terminator.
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
