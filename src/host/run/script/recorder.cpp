/*
 * Keeps the run's script in memory and, when a path is given, in a file, and passes each line to a
 * listener as well. open seeds the text and the set of recorded file names from so_far. Every
 * writer goes through line, which does nothing while muted and otherwise appends to text_, tells
 * the listener, then writes and flushes the file. file writes a name only the first time it is
 * seen.
 */
#include "host/run/script/recorder.h"

#include <cstdio>
#include <sstream>

namespace host {

bool Recorder::open(const std::string &so_far, const std::string &path, bool append,
                    std::string &error) {
  text_ = so_far;
  std::istringstream lines(so_far);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("file ", 0) == 0)
      files_.insert(line.substr(5, line.find(' ', 5) - 5));
  if (path.empty())
    return true;
  if (!file_.open(path, append, error))
    return false;
  // When appending, the file already holds the earlier lines, so so_far is written only into a
  // fresh file.
  if (!append) {
    file_.write(so_far);
    file_.flush();
  }
  return true;
}

void Recorder::line(const std::string &text) {
  if (muted_)
    return;
  text_ += text;
  text_ += '\n';
  if (listener_)
    listener_->line(text);
  if (!file_.is_open())
    return;
  file_.write(text + "\n");
  file_.flush();
}

void Recorder::lines(const std::string &text) {
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end;
    line(text.substr(start, end - start));
    start = end + 1;
  }
}

void Recorder::comment(const std::string &text) {
  line("# " + text);
}

void Recorder::file(const std::string &name, const std::optional<std::string> &contents) {
  // muted_ is tested before the insert, so a name met while muted is not marked and still gets its
  // line later.
  if (muted_ || !files_.insert(name).second)
    return;
  line("file " + name + " " + format_file_contents(contents));
}

void Recorder::keys(const ScriptTime &time, const std::vector<uint16_t> &words) {
  if (words.empty())
    return;
  if (on_keys)
    on_keys(time.tick);
  std::string text = format_script_time(time) + " key";
  for (uint16_t word : words) {
    char hex[12];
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
  case Action::Kind::keys:  // recorded as the words that entered
  case Action::Kind::saved: // the end of a state: the run goes on from there
    break;
  }
}

void Recorder::note(const ScriptTime &time, const std::string &word) {
  line(format_script_time(time) + " note " + word);
  if (on_note)
    on_note(word);
}

void Recorder::quit(const ScriptTime &time) {
  line(format_script_time(time) + " quit");
}

} // namespace host
