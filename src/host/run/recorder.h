// The recording: a script, written as the run goes, that gives the same run
// again. Each line is flushed as it is written, so a crash or a closed
// window keeps everything played so far, and a write that fails is known
// at once (problem()).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/run/output_file.h"
#include "host/run/script.h"

namespace host {

class Recorder {
public:
  // Starts the file, or continues it (a program started by exec in place).
  // Returns false with a one-line `error`.
  bool open(const std::string &path, bool append, std::string &error);
  bool is_open() const { return file_.is_open(); }
  void close() { file_.close(); }
  // "cannot write FILE: REASON" once a line could not be written.
  const std::string &problem() const { return file_.problem(); }

  void comment(const std::string &text);
  // Key words that entered the BIOS buffer, as they are (no translation).
  void keys(const ScriptTime &time, const std::vector<uint16_t> &words);
  // A capture or quit of the script being played.
  void action(const ScriptTime &time, const Action &action);
  void quit(const ScriptTime &time);

private:
  void line(const std::string &text);

  OutputFile file_;
};

} // namespace host
